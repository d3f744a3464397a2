/*
 * Maps one progress value over all rounds onto the inner action's own 0..1 progress. inner_ is
 * started and not yet stopped while completed_ < times_, and start, update and stop all keep to
 * that.
 */
#include "engine/actions/Repeat.h"

namespace engine {

namespace {
constexpr double END_EPSILON = 1e-6;
}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) return nullptr;
    Repeat* repeat = new Repeat();
    action->retain();
    repeat->inner_ = action;
    repeat->times_ = times;
    repeat->initWithDuration(action->getDuration() * float(times));
    repeat->autorelease();
    return repeat;
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

Repeat* Repeat::clone() const {
    return create(inner_->clone(), times_);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (completed_ < times_) inner_->stop();
    completed_ = times_;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    // With 3 rounds, t = 0.5 gives 1.5: one round is finished and the next stands at 0.5. A long
    // frame can finish several rounds here, and an inner action without duration runs them all at
    // once.
    double rounds = double(t) * times_;
    while (target_ && completed_ < times_ &&
           (t >= 1.0f || inner_->getDuration() <= 0.0f || rounds + END_EPSILON >= completed_ + 1.0)) {
        inner_->update(1.0f);
        if (!target_) return;
        inner_->stop();
        ++completed_;
        if (completed_ < times_) inner_->startWithTarget(target_);
    }
    if (target_ && completed_ < times_) {
        // END_EPSILON may finish a round slightly early, which makes the difference a tiny
        // negative number, hence the clamp.
        float local = float(rounds - completed_);
        inner_->update(local < 0.0f ? 0.0f : (local > 1.0f ? 1.0f : local));
    }
}

}  // namespace engine
