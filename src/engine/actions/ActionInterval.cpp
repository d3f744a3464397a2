#include "engine/actions/ActionInterval.h"

namespace engine {

namespace {
// Accumulated frame times within this many seconds of the duration count as the end.
constexpr double END_EPSILON = 1e-6;
}  // namespace

bool ActionInterval::initWithDuration(float seconds) {
    duration_ = seconds > 0.0f ? seconds : 0.0f;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0;
    firstTick_ = true;
    done_ = false;
}

void ActionInterval::step(float dt) {
    if (done_) return;
    firstTick_ = false;
    elapsed_ += dt;
    float t = 1.0f;
    if (duration_ > 0.0f && elapsed_ + END_EPSILON < duration_) {
        t = float(elapsed_ / duration_);
        if (t > 1.0f) t = 1.0f;
        if (t < 0.0f) t = 0.0f;
    } else {
        done_ = true;
    }
    update(t);
}

bool ActionInterval::isDone() const {
    return done_;
}

}  // namespace engine
