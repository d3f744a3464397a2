/*
 * Turns along a delta worked out once at start, then sets the requested angle itself at the end.
 */
#include "engine/actions/RotateTo.h"

#include <cmath>

#include "engine/node/Node.h"

namespace engine {

RotateTo* RotateTo::create(float duration, float degrees) {
    RotateTo* action = new RotateTo();
    action->initWithDuration(duration);
    action->end_ = degrees;
    action->autorelease();
    return action;
}

RotateTo* RotateTo::clone() const {
    return create(duration_, end_);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // The short way round: a delta in [-180, 180).
    delta_ = std::fmod(end_ - start_, 360.0f);
    // From 350 to 10 the remainder is -340, which becomes 20: the node turns through 370 and is
    // then set to 10.
    if (delta_ >= 180.0f) delta_ -= 360.0f;
    if (delta_ < -180.0f) delta_ += 360.0f;
}

void RotateTo::update(float t) {
    if (!target_) return;
    target_->setRotation(t >= 1.0f ? end_ : start_ + delta_ * t);
}

}  // namespace engine
