/*
 * Fits the logical picture into the drawable once, at construction, and then maps window positions
 * back through that fit; a scale of 0 marks a view without a usable size, and both queries test
 * for it before dividing.
 */
#include "engine/render/View.h"

#include <algorithm>
#include <cmath>

namespace engine {

View::View(const Size& logical, const Size& window, const Size& pixels) : logical_(logical) {
    if (logical.width <= 0 || logical.height <= 0 || window.width <= 0 || window.height <= 0 ||
        pixels.width <= 0 || pixels.height <= 0) {
        scale_ = 0.0f;
        return;
    }
    pixelsPerWindowX_ = pixels.width / window.width;
    pixelsPerWindowY_ = pixels.height / window.height;
    // The smaller ratio keeps both sides inside: 1280x720 in 1920x1200 pixels gives min(1.5,
    // 1.667) = 1.5, a picture of 1920x1080 and bars of 60 pixels above and below.
    scale_ = std::min(pixels.width / logical.width, pixels.height / logical.height);
    const float w = logical.width * scale_, h = logical.height * scale_;
    // Whole pixels for the bars; a side that fills the window (up to float rounding) has none.
    const float x = std::max(0.0f, std::round((pixels.width - w) / 2.0f));
    const float y = std::max(0.0f, std::round((pixels.height - h) / 2.0f));
    viewport_ = Rect(x, y, w, h);
}

Vec2 View::toPoint(const Vec2& windowPosition) const {
    if (scale_ <= 0.0f) return Vec2::ZERO;
    const float px = windowPosition.x * pixelsPerWindowX_ - viewport_.getMinX();
    const float py = windowPosition.y * pixelsPerWindowY_ - viewport_.getMinY();
    // py grows downwards, so subtracting it from the logical height turns the axis over.
    return Vec2(px / scale_, logical_.height - py / scale_);
}

bool View::containsWindowPosition(const Vec2& windowPosition) const {
    if (scale_ <= 0.0f) return false;
    const Vec2 p = toPoint(windowPosition);
    return p.x >= 0 && p.y >= 0 && p.x <= logical_.width && p.y <= logical_.height;
}

}  // namespace engine
