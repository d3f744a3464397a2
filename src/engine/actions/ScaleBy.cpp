/*
 * Fixes the start scale when the action starts and derives the end scale from it, so a restart
 * multiplies the scale reached by then once more.
 */
#include "engine/actions/ScaleBy.h"

#include "engine/node/Node.h"

namespace engine {

ScaleBy* ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    ScaleBy* action = new ScaleBy();
    action->initWithDuration(duration);
    action->factorX_ = scaleX;
    action->factorY_ = scaleY;
    action->autorelease();
    return action;
}

ScaleBy* ScaleBy::clone() const {
    return create(duration_, factorX_, factorY_);
}

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleBy::update(float t) {
    if (!target_) return;
    // The end is start times factor: scale 2 with factor 3 ends at 6 and stands at 4 for t = 0.5.
    // A factor of 1 leaves that axis at its start scale.
    float endX = startX_ * factorX_, endY = startY_ * factorY_;
    if (t >= 1.0f) {
        target_->setScale(endX, endY);
    } else {
        target_->setScale(startX_ + (endX - startX_) * t, startY_ + (endY - startY_) * t);
    }
}

}  // namespace engine
