/*
 * Adds a share of a fixed angle to the rotation read at start; the angle is not reduced, so 720
 * makes two full turns.
 */
#include "engine/actions/RotateBy.h"

#include "engine/node/Node.h"

namespace engine {

RotateBy* RotateBy::create(float duration, float degrees) {
    RotateBy* action = new RotateBy();
    action->initWithDuration(duration);
    action->delta_ = degrees;
    action->autorelease();
    return action;
}

RotateBy* RotateBy::clone() const {
    return create(duration_, delta_);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (!target_) return;
    // Start 30 and delta 90 give 75 at t = 0.5.
    target_->setRotation(start_ + delta_ * (t >= 1.0f ? 1.0f : t));
}

}  // namespace engine
