/*
 * Wraps the small repeated steps of building the field, namely solid edges, scaled pictures,
 * filled dots and circles made of dots, with both arc helpers ending in drawDottedArc.
 */
#include "field/DrawerUtil.h"

#include <cmath>

#include "engine/render/DrawNode.h"
#include "engine/render/Sprite.h"

namespace {
constexpr float DOT_RADIUS = 1.5f;  // points
constexpr float DOT_STEP = 0.01f;   // radians between two dots
}  // namespace

void DrawerUtil::createFixtureEdge(b2Body* body, const b2Vec2& start, const b2Vec2& end, float restitution,
                                   float friction) {
    b2EdgeShape edge;
    // A two-sided edge stops bodies coming from either side, so the order of the end points does
    // not matter.
    edge.SetTwoSided(start, end);

    b2FixtureDef def;
    def.shape = &edge;
    def.friction = friction;
    def.restitution = restitution;
    def.density = 0;
    def.isSensor = false;
    def.filter.categoryBits = 0x0001;
    def.filter.maskBits = 0xFFFF;
    def.filter.groupIndex = 0;
    // Box2D clones the shape, so the local edge may go out of scope afterwards.
    body->CreateFixture(&def);
}

engine::Sprite* DrawerUtil::addSprite(engine::Node* layer, const std::string& path, float scaleX,
                                      float scaleY, float x, float y) {
    engine::Sprite* sprite = engine::Sprite::create(path);
    if (!sprite) return nullptr;
    sprite->setScale(scaleX, scaleY);
    sprite->setPosition(x, y);
    layer->addChild(sprite, 0);
    return sprite;
}

void DrawerUtil::createFilledCircle(engine::DrawNode* node, float radius, float x, float y,
                                    const engine::Color4F& fill, bool /*drawBorder*/,
                                    const engine::Color4F& /*borderColour*/) {
    node->drawDot(engine::Vec2(x, y), radius, fill);
}

void DrawerUtil::createCircle(engine::DrawNode* node, float radius, float fromAngle, float toAngle,
                              const engine::Color4F& colour) {
    drawDottedArc(node, 1.01f * radius, fromAngle, toAngle, colour);
}

void DrawerUtil::drawArc(engine::DrawNode* node, float radius, float fromAngle, float toAngle, float x,
                         float y, const engine::Color4F& colour) {
    // This shifts whatever else the node has drawn, so each arc needs a node of its own.
    node->setPosition(x, y);
    drawDottedArc(node, 1.02f * radius, fromAngle, toAngle, colour);
}

void DrawerUtil::drawDottedArc(engine::DrawNode* node, float radius, float fromAngle, float toAngle,
                               const engine::Color4F& colour) {
    // Each angle is computed from the start rather than summed, so long arcs do not drift.
    for (int i = 0;; ++i) {
        const float a = fromAngle + i * DOT_STEP;
        // The end angle is included, and a start beyond the end draws nothing. A full circle from
        // 0 to 2 pi takes 629 dots, the last at 6.28.
        if (a > toAngle) break;
        node->drawDot(engine::Vec2(radius * std::cos(a), radius * std::sin(a)), DOT_RADIUS, colour);
    }
}
