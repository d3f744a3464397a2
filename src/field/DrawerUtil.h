#pragma once
// Helpers that build the field's fixtures and pictures.
#include <box2d/box2d.h>

class DrawerUtil {
public:
    /// Attaches an edge fixture from `start` to `end` (physics metres) to `body`: density 0, no sensor,
    /// default filter. Note the order: restitution before friction.
    static void createFixtureEdge(b2Body* body, const b2Vec2& start, const b2Vec2& end, float restitution,
                                  float friction);
};
