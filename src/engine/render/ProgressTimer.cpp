/*
 * Turns a percentage into triangles that show the matching part of a sprite's picture. The setters
 * only store state and mark the content as changed; draw() reads that state, builds the shape in
 * content space, maps each point to a texture position and hands one triangle list to the
 * renderer. The content size is taken from the sprite when setSprite() takes on a different one,
 * and every shape is measured against it.
 */
#include "engine/render/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/node/ContentChange.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace engine {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    ProgressTimer* timer = new ProgressTimer();
    if (!timer->init()) {
        delete timer;
        return nullptr;
    }
    timer->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Room for the largest shape (a radial sweep past every corner: centre, two edge points and four
    // corners), so that drawing never grows the buffers.
    timer->vertices_.reserve(8);
    timer->indices_.reserve(24);
    timer->points_.reserve(8);
    timer->setSprite(sprite);
    timer->autorelease();
    return timer;
}

ProgressTimer::~ProgressTimer() {
    if (sprite_) sprite_->release();
}

// Setting the sprite already held still marks the content as changed, but leaves its retain count
// and the content size alone. The new sprite is retained before the old one is released, in case
// the old one holds the last reference to it.
void ProgressTimer::setSprite(Sprite* sprite) {
    markContentChanged();
    if (sprite == sprite_) return;
    if (sprite) sprite->retain();
    if (sprite_) sprite_->release();
    sprite_ = sprite;
    setContentSize(sprite_ ? sprite_->getContentSize() : Size::ZERO);
}

void ProgressTimer::setPercentage(float percentage) {
    markContentChanged();
    percentage_ = clampf(percentage, 0.0f, 100.0f);
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!sprite_ || !sprite_->getTexture() || percentage_ <= 0.0f || getDisplayedOpacity() == 0) return;
    Texture2D* texture = sprite_->getTexture();
    const Size size = getContentSize();
    float w = size.width, h = size.height;
    // The vertex lambda divides by both sides, so neither may be zero.
    if (w <= 0.0f || h <= 0.0f) return;
    const Rect& rect = sprite_->getTextureRect();
    float texW = float(texture->getPixelsWide()), texH = float(texture->getPixelsHigh());
    bool flipX = sprite_->isFlippedX(), flipY = sprite_->isFlippedY();
    const Color3B& tint = sprite_->getColor();
    // Channels multiply as integers and round down: 128 with 128 gives 16384 / 255 = 64, while 255
    // leaves the other value unchanged.
    Color4B color(
        Color3B(uint8_t(tint.r * getDisplayedColor().r / 255), uint8_t(tint.g * getDisplayedColor().g / 255),
                uint8_t(tint.b * getDisplayedColor().b / 255)),
        uint8_t(unsigned(sprite_->getOpacity()) * getDisplayedOpacity() / 255));

    // Content-space point to a vertex with its texture coordinates.
    auto vertex = [&](const Vec2& p) {
        float fx = p.x / w, fy = p.y / h;
        if (flipX) fx = 1.0f - fx;
        if (flipY) fy = 1.0f - fy;
        Vertex v;
        v.position = transform.apply(p);
        v.color = color;
        // Content y grows upwards but texture rows run downwards, hence 1 - fy.
        v.texCoord = Vec2((rect.getMinX() + fx * rect.size.width) / texW,
                          (rect.getMinY() + (1.0f - fy) * rect.size.height) / texH);
        return v;
    };

    std::vector<Vertex>& vertices = vertices_;
    std::vector<int>& indices = indices_;
    vertices.clear();
    indices.clear();
    if (type_ == Type::BAR) {
        float alpha = percentage_ / 100.0f;
        // A rate of 0 on an axis keeps the full span and a rate of 1 scales it with the
        // percentage. At 25 % with rate (1, 0) the spans are 0.25 and 1, so a midpoint of 0.5
        // shows x from 0.375 to 0.625 and the full height.
        Vec2 offset((1.0f - barChangeRate_.x) + alpha * barChangeRate_.x,
                    (1.0f - barChangeRate_.y) + alpha * barChangeRate_.y);
        offset = offset * 0.5f;
        Vec2 lo = midpoint_ - offset, hi = midpoint_ + offset;
        // A span that sticks out of [0, 1] slides back in, keeping its length.
        auto slideInside = [](float& from, float& to) {
            if (from < 0.0f) {
                to -= from;
                from = 0.0f;
            }
            if (to > 1.0f) {
                from -= to - 1.0f;
                to = 1.0f;
            }
        };
        // With midpoint x 0 and a span of 0.25, -0.125..0.125 becomes 0..0.25.
        slideInside(lo.x, hi.x);
        slideInside(lo.y, hi.y);
        Vec2 a(lo.x * w, lo.y * h), b(hi.x * w, hi.y * h);
        for (const Vec2& p : {a, Vec2(b.x, a.y), b, Vec2(a.x, b.y)}) vertices.push_back(vertex(p));
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(i);
    } else {
        // Angles are measured from 12 o'clock, clockwise (counter-clockwise when reversed).
        float sweep = 2.0f * PI * percentage_ / 100.0f;
        float side = reverse_ ? -1.0f : 1.0f;
        Vec2 m(clampf(midpoint_.x, 0.0f, 1.0f) * w, clampf(midpoint_.y, 0.0f, 1.0f) * h);
        auto angleOf = [&](const Vec2& q) {
            // Passing x before y puts zero at straight up; negative results wrap so that angles
            // run from 0 to 2 PI.
            float a = std::atan2(side * (q.x - m.x), q.y - m.y);
            return a < 0.0f ? a + 2.0f * PI : a;
        };
        // Casts a ray from the midpoint and returns where it first meets the rectangle's edge.
        // Directions nearly parallel to an edge skip it, which avoids dividing by almost zero.
        auto hit = [&](float angle) {
            Vec2 d(side * std::sin(angle), std::cos(angle));
            float t = 1e30f;
            if (d.x > 1e-6f) t = std::min(t, (w - m.x) / d.x);
            if (d.x < -1e-6f) t = std::min(t, -m.x / d.x);
            if (d.y > 1e-6f) t = std::min(t, (h - m.y) / d.y);
            if (d.y < -1e-6f) t = std::min(t, -m.y / d.y);
            return m + d * t;
        };
        // Listed by growing angle, since the fan below joins neighbouring points.
        const Vec2 clockwise[4] = {Vec2(w, h), Vec2(w, 0), Vec2(0, 0), Vec2(0, h)};
        const Vec2 counterClockwise[4] = {Vec2(0, h), Vec2(0, 0), Vec2(w, 0), Vec2(w, h)};
        const Vec2* corners = reverse_ ? counterClockwise : clockwise;
        std::vector<Vec2>& points = points_;
        points.clear();
        points.push_back(m);
        points.push_back(hit(0.0f));
        for (int c = 0; c < 4; ++c) {
            const Vec2& corner = corners[c];
            float a = angleOf(corner);
            // A corner straight above the midpoint has angle 0 and is already there as hit(0).
            if (a > 0.0f && a < sweep) points.push_back(corner);
        }
        // A full sweep ends on exactly the starting point, so rounding in 2 PI leaves no gap.
        points.push_back(percentage_ >= 100.0f ? hit(0.0f) : hit(sweep));
        for (const Vec2& p : points) vertices.push_back(vertex(p));
        // A fan about the midpoint: 25 % of a centred square gives four points and two triangles.
        for (size_t i = 1; i + 1 < points.size(); ++i) {
            indices.push_back(0);
            indices.push_back(int(i));
            indices.push_back(int(i + 1));
        }
    }
    if (indices.empty()) return;
    renderer.drawTriangles(vertices.data(), int(vertices.size()), indices.data(), int(indices.size()),
                           texture, sprite_->getBlendFunc());
}

}  // namespace engine
