#include "pieces/PullLine.h"

#include <algorithm>
#include <cmath>

PullLine* PullLine::create(float dash, float radius, const engine::Color4F& color, float longest) {
    auto* line = new PullLine();
    if (!line->init()) {
        delete line;
        return nullptr;
    }
    line->dash_ = dash;
    line->radius_ = radius;
    line->color_ = color;
    line->longest_ = longest;
    // One more dash for rounding, so that drags draw without growing the line's buffers.
    if (dash > 0.0f) line->reserveSegments(static_cast<int>((longest / dash) * 0.4f) + 2, radius);
    line->autorelease();
    return line;
}

void PullLine::setDashes(const engine::Vec2& from, const engine::Vec2& to) {
    from_ = from;
    to_ = to;
    invalidate();
}

void PullLine::buildShapes() {
    // In double, so that the direction to a finger very far away is still exact (its square would
    // overflow a float).
    const double dx = double(to_.x) - double(from_.x);
    const double dy = double(to_.y) - double(from_.y);
    const double dist = std::hypot(dx, dy);
    if (!(dist > 0.0) || !std::isfinite(dist) || dash_ <= 0.0f) return;
    // Beyond the longest pull the line keeps that length and its dashes: they are counted from the
    // clamped length, so that a finger far outside the window costs no more than the longest pull.
    const float length = static_cast<float>(std::min(dist, double(longest_)));
    const engine::Vec2 step(static_cast<float>(dx / dist) * dash_, static_cast<float>(dy / dist) * dash_);
    const float n = (length / dash_) * 0.4f;
    engine::Vec2 start = from_;
    for (int i = 0; static_cast<float>(i) <= n; ++i) {
        drawSegment(start, start + step, radius_, color_);
        start = start + step / 0.4f;
    }
}
