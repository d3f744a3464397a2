/*
 * Interpolates from the position read at start, so each update sets an absolute place and rounding
 * errors do not add up.
 */
#include "engine/actions/MoveBy.h"

#include "engine/node/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    MoveBy* action = new MoveBy();
    action->initWithDuration(duration);
    action->delta_ = delta;
    action->autorelease();
    return action;
}

MoveBy* MoveBy::clone() const {
    return create(duration_, delta_);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // With start (10, 0) and delta (100, 0), t = 0.25 gives (35, 0).
    target_->setPosition(t >= 1.0f ? start_ + delta_ : start_ + delta_ * t);
}

}  // namespace engine
