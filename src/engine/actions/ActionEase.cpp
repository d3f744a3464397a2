/*
 * Retains an inner action, takes over its duration, and starts and stops it together with this
 * one; the inner action's own step() is not called here.
 */
#include "engine/actions/ActionEase.h"

namespace engine {

bool ActionEase::initWithAction(ActionInterval* action, float rate) {
    if (!action) return false;
    action->retain();
    inner_ = action;
    rate_ = rate;
    return initWithDuration(action->getDuration());
}

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

}  // namespace engine
