/*
 * Moves a node's opacity in a straight line from its value when the action starts to end_, which
 * is set exactly at t = 1.
 */
#include "engine/actions/FadeTo.h"

#include <cmath>

#include "engine/node/Node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    FadeTo* action = new FadeTo();
    action->initWithDuration(duration);
    action->end_ = opacity;
    action->autorelease();
    return action;
}

FadeTo* FadeTo::clone() const {
    return create(duration_, end_);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setOpacity(end_);
    } else {
        // Worked out in float so that fades downwards work too: from 200 to 100 at t = 0.25 gives
        // 175.
        float value = float(start_) + (float(end_) - float(start_)) * t;
        target_->setOpacity(uint8_t(std::lround(value)));
    }
}

}  // namespace engine
