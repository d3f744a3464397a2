/*
 * Reads the start position when the action starts, not when it is created, so a restart glides
 * from wherever the node then is.
 */
#include "engine/actions/MoveTo.h"

#include "engine/node/Node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    MoveTo* action = new MoveTo();
    action->initWithDuration(duration);
    action->end_ = position;
    action->autorelease();
    return action;
}

MoveTo* MoveTo::clone() const {
    return create(duration_, end_);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (!target_) return;
    // From (0, 0) to (80, 40), t = 0.25 gives (20, 10).
    target_->setPosition(t >= 1.0f ? end_ : start_ + (end_ - start_) * t);
}

}  // namespace engine
