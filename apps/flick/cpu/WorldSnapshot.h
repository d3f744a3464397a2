#pragma once
// What the computer player takes from a match at rest before it thinks: a copy of every body and
// fixture of the physics world (type, place, angle, velocities, damping, bullet and awake flags, shapes
// and materials), each body tagged with the role it plays, and the pitch's measures. It holds no pointer
// into the game, so that a worker thread can simulate flicks on it while the game goes on.
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "engine/base/Types.h"

class MatchLayer;

namespace cpu {

/// What a body is in the match.
enum class Role { GROUND, PIECE, BALL, GOAL_KEEPER, OTHER };

/// One fixture as the source world had it.
struct FixtureCopy {
    b2Shape::Type type = b2Shape::e_circle;
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2EdgeShape edge;
    float density = 0.0f;
    float friction = 0.0f;
    float restitution = 0.0f;
    bool sensor = false;
    b2Filter filter;
};

/// One body: its definition, its fixtures and its role. `team` is 1 or 2 for pieces and goalkeepers
/// (0 otherwise); `index` is the piece's index in its team (0 to 2).
struct BodyCopy {
    Role role = Role::OTHER;
    int team = 0;
    int index = -1;
    b2BodyDef def;
    std::vector<FixtureCopy> fixtures;
};

/// The pitch's measures the rules and the flick need, screen points unless named otherwise.
struct PitchGeometry {
    engine::Size window;
    engine::Rect playArea;
    engine::Rect goalRect[2];       ///< goal mouths by Field::Side (LEFT 0, RIGHT 1)
    engine::Rect innerAreaRect[2];  ///< goalkeeper boxes by side
    engine::Rect outerAreaRect[2];
    float pointsPerMetre = 1.0f;
    float maxPull = 1.0f;  ///< longest pull of a flick
    float pieceDiameter = 0.0f;
    float ballDiameter = 0.0f;
    float keeperWidth = 0.0f;
    float keeperHeight = 0.0f;

    /// Physics metres (origin at the play area's bottom-left corner) to screen points, and back.
    engine::Vec2 toPoints(const b2Vec2& metres) const;
    b2Vec2 toMetres(const engine::Vec2& points) const;
};

struct WorldSnapshot {
    PitchGeometry pitch;
    /// In creation order of the source world, so that a rebuilt world steps its bodies alike.
    std::vector<BodyCopy> bodies;

    /// Copies the match's world and pitch. Empty (no bodies) when the layer has no world or field.
    static WorldSnapshot capture(const MatchLayer& layer);

    /// A fresh world with every body and fixture of the snapshot, zero gravity and the source world's
    /// sleeping and continuous-physics settings. `bodies` receives the created bodies, indexed as
    /// `this->bodies`.
    std::unique_ptr<b2World> build(std::vector<b2Body*>& bodies) const;

    /// The body copy of a piece (team 1 or 2, index 0 to 2), the ball or a goalkeeper; -1 when none.
    int find(Role role, int team = 0, int index = -1) const;

    bool allowSleeping = true;
    bool continuousPhysics = true;
};

}  // namespace cpu
