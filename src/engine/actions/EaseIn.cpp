/*
 * Hands the inner action t^rate, and exactly 1 at the end; at rate 2, t = 0.5 becomes 0.25. A
 * clone wraps its own copy.
 */
#include "engine/actions/EaseIn.h"

#include <cmath>

namespace engine {

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    EaseIn* ease = new EaseIn();
    ease->initWithAction(action, rate);
    ease->autorelease();
    return ease;
}

EaseIn* EaseIn::clone() const {
    return create(inner_->clone(), rate_);
}

void EaseIn::update(float t) {
    inner_->update(t >= 1.0f ? 1.0f : std::pow(t, rate_));
}

}  // namespace engine
