/*
 * Plays its children through update(): progress is turned back into seconds, and each child whose
 * end has passed is finished, stopped and followed by the next in the same call. Children get
 * update() and not step(), so their timing comes from ends_ alone. current_ and currentStarted_
 * mark the place, and startWithTarget() rewinds them.
 */
#include "engine/actions/Sequence.h"

namespace engine {

namespace {
constexpr double END_EPSILON = 1e-6;
}

Sequence* Sequence::createWithList(FiniteTimeAction* const* actions, size_t count) {
    Sequence* sequence = new Sequence();
    sequence->actions_.reserve(count);
    sequence->ends_.reserve(count);
    double total = 0.0;
    for (size_t i = 0; i < count; ++i) {
        FiniteTimeAction* action = actions[i];
        if (!action) continue;
        action->retain();
        sequence->actions_.push_back(action);
        // Durations 0.5, 0 and 0.3 give ends 0.5, 0.5 and 0.8; at 0.6 s the first two are finished
        // and the third gets 0.1 / 0.3.
        total += action->getDuration();
        sequence->ends_.push_back(float(total));
    }
    sequence->initWithDuration(float(total));
    sequence->autorelease();
    return sequence;
}

Sequence::~Sequence() {
    for (FiniteTimeAction* action : actions_) action->release();
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*, PoolAllocator<FiniteTimeAction*>> copies;
    copies.reserve(actions_.size());
    // The copies are autoreleased and createWithList() retains them, so nothing is released here.
    for (FiniteTimeAction* action : actions_) copies.push_back(action->clone());
    return createWithList(copies.data(), copies.size());
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Only a child that was started and not yet finished needs stopping.
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    double time = double(t) * duration_;
    while (target_ && current_ < actions_.size()) {
        FiniteTimeAction* action = actions_[current_];
        if (!currentStarted_) {
            action->startWithTarget(target_);
            currentStarted_ = true;
        }
        double end = ends_[current_];
        double start = end - action->getDuration();
        // At t = 1 the remaining children are finished whatever rounding did to the sums in ends_.
        if (t >= 1.0f || time + END_EPSILON >= end) {
            // Finish this one exactly, then move on within the same frame.
            action->update(1.0f);
            if (!target_) return;  // the action ended this sequence (e.g. removed the node)
            action->stop();
            ++current_;
            currentStarted_ = false;
            continue;
        }
        float local = action->getDuration() > 0.0f ? float((time - start) / action->getDuration()) : 1.0f;
        if (local < 0.0f) local = 0.0f;
        action->update(local);
        return;
    }
}

}  // namespace engine
