/*
 * Drives the inner action by time steps rather than by progress, since an endless action has no
 * total duration. Each finished round is stopped and started again on the same target.
 */
#include "engine/actions/RepeatForever.h"

#include "engine/actions/ActionInterval.h"

namespace engine {

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    RepeatForever* repeat = new RepeatForever();
    action->retain();
    repeat->inner_ = action;
    repeat->autorelease();
    return repeat;
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

RepeatForever* RepeatForever::clone() const {
    return create(inner_->clone());
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    inner_->step(dt);
    // The inner step may have ended this action and cleared target_, so it is checked again before
    // the restart.
    if (!target_) return;
    if (inner_->isDone()) {
        // Carry the time beyond the end into the next round (at most one restart a frame).
        float over = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        inner_->startWithTarget(target_);
        // A 1 s round that reached 1.25 s passes 0.25 s on. Without a duration nothing is carried.
        if (over > 0.0f && inner_->getDuration() > 0.0f) inner_->step(over);
    }
}

}  // namespace engine
