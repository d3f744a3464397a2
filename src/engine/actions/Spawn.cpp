/*
 * Runs its children side by side from one update(). Progress becomes seconds, and each child gets
 * its own fraction of them until its duration is reached. finished_ runs parallel to actions_ and
 * marks the children that update() and stop() must pass over.
 */
#include "engine/actions/Spawn.h"

#include <algorithm>

namespace engine {

namespace {
constexpr double END_EPSILON = 1e-6;
}

Spawn* Spawn::createWithList(FiniteTimeAction* const* actions, size_t count) {
    Spawn* spawn = new Spawn();
    spawn->actions_.reserve(count);
    float longest = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        FiniteTimeAction* action = actions[i];
        if (!action) continue;
        action->retain();
        spawn->actions_.push_back(action);
        longest = std::max(longest, action->getDuration());
    }
    spawn->initWithDuration(longest);
    spawn->autorelease();
    return spawn;
}

Spawn::~Spawn() {
    for (FiniteTimeAction* action : actions_) action->release();
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*, PoolAllocator<FiniteTimeAction*>> copies;
    copies.reserve(actions_.size());
    for (FiniteTimeAction* action : actions_) copies.push_back(action->clone());
    return createWithList(copies.data(), copies.size());
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (FiniteTimeAction* action : actions_) action->startWithTarget(target);
}

void Spawn::stop() {
    // finished_ is empty until the first start, hence the size check.
    for (size_t i = 0; i < actions_.size(); ++i)
        if (i < finished_.size() && !finished_[i]) actions_[i]->stop();
    finished_.assign(actions_.size(), true);
    ActionInterval::stop();
}

void Spawn::update(float t) {
    double time = double(t) * duration_;
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* action = actions_[i];
        double d = action->getDuration();
        if (t >= 1.0f || time + END_EPSILON >= d) {
            // Marked first, because update() can remove the node and so call stop() on this spawn
            // while the child is still running.
            finished_[i] = true;
            action->update(1.0f);
            if (!target_) return;
            action->stop();
        } else {
            // d is above zero here, since a child without duration is finished in the branch
            // above. With durations 0.2 and 0.5, at 0.3 s the first is finished and the second
            // gets 0.6.
            action->update(float(time / d));
        }
    }
}

}  // namespace engine
