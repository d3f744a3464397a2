#pragma once
// Helpers that build the field's fixtures, pictures and dotted markings.
#include <box2d/box2d.h>

#include <string>

#include "engine/base/Types.h"

namespace engine {
class DrawNode;
class Node;
class Sprite;
}  // namespace engine

class DrawerUtil {
  public:
    /// Attaches an edge fixture from `start` to `end` (physics metres) to `body`: density 0, no sensor,
    /// default filter. Note the order: restitution before friction.
    static void createFixtureEdge(b2Body* body, const b2Vec2& start, const b2Vec2& end, float restitution,
                                  float friction);

    /// Adds the picture at `path` to `layer` at (x, y) (points) with z order 0, scaled by (scaleX, scaleY);
    /// a negative factor mirrors it on that axis. Returns the sprite (owned by the layer), or null and adds
    /// nothing when the picture cannot be loaded.
    static engine::Sprite* addSprite(engine::Node* layer, const std::string& path, float scaleX, float scaleY,
                                     float x, float y);

    /// A filled dot of `radius` points at (x, y) in the node's space. The border is never drawn.
    static void createFilledCircle(engine::DrawNode* node, float radius, float x, float y,
                                   const engine::Color4F& fill, bool drawBorder,
                                   const engine::Color4F& borderColour);
    /// Dots of radius 1.5 one hundredth of a radian apart, from `fromAngle` to `toAngle` (radians,
    /// counter-clockwise from +x), at 1.01 x `radius` around the node's own origin. The caller places the
    /// node at the centre.
    static void createCircle(engine::DrawNode* node, float radius, float fromAngle, float toAngle,
                             const engine::Color4F& colour);
    /// Moves the node to (x, y) and draws dots as createCircle does, at 1.02 x `radius`.
    static void drawArc(engine::DrawNode* node, float radius, float fromAngle, float toAngle, float x,
                        float y, const engine::Color4F& colour);

  private:
    static void drawDottedArc(engine::DrawNode* node, float radius, float fromAngle, float toAngle,
                              const engine::Color4F& colour);
};
