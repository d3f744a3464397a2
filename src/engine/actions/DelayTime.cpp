/*
 * Leaves the timing to ActionInterval and gives it an empty update(), so the action only takes up
 * time before isDone() turns true.
 */
#include "engine/actions/DelayTime.h"

namespace engine {

DelayTime* DelayTime::create(float duration) {
    DelayTime* action = new DelayTime();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

DelayTime* DelayTime::clone() const {
    return create(duration_);
}

void DelayTime::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
}

void DelayTime::update(float) {}

}  // namespace engine
