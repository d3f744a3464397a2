/*
 * Hands the inner action the reversed power curve, and exactly 1 at the end; at rate 2, t = 0.5
 * becomes 0.75. A clone wraps its own copy.
 */
#include "engine/actions/EaseOut.h"

#include <cmath>

namespace engine {

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    EaseOut* ease = new EaseOut();
    ease->initWithAction(action, rate);
    ease->autorelease();
    return ease;
}

EaseOut* EaseOut::clone() const {
    return create(inner_->clone(), rate_);
}

void EaseOut::update(float t) {
    inner_->update(t >= 1.0f ? 1.0f : 1.0f - std::pow(1.0f - t, rate_));
}

}  // namespace engine
