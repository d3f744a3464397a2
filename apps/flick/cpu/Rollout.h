#pragma once
// Simulates one flick on a copy of the match's world, as the match frame loop runs it: the impulse of a
// release at a point, then steps of 1/30 s with 5 and 5 iterations, after each step the entities' rules
// (bodies slower than 1 m/s stop dead, the discs' damping by speed, idle goalkeepers stand still), the
// first recorded contact for the foul rule and the goal mouths watched while anything moves, until
// everything rests. No drawing, no scene graph: only Box2D.
#include "cpu/WorldSnapshot.h"

namespace cpu {

/// What the moving team is doing; the other team waits.
enum class Stage { PLAY, KICK, FAULT_KICK };

/// One flick: the disc (team 1 or 2, index) and where the finger is lifted, screen points.
struct Flick {
    int team = 1;
    int index = 0;
    engine::Vec2 release;
};

/// The rules the outcome is judged by.
struct RolloutRules {
    Stage stage = Stage::PLAY;
    int ownSide = 0;  ///< Field::Side the moving team defends in this period (LEFT 0, RIGHT 1)
    /// The foul rule (a foul freezes the match); tests switch it off to see where a flick would have gone.
    bool judgeFouls = true;
    int maxFrames = 450;
};

struct Outcome {
    enum Result {
        NOTHING,    ///< play goes on
        GOAL,       ///< a goal for the moving team (only in a kick or foul kick)
        OWN_GOAL,   ///< the ball in the moving team's own goal
        FOUL,       ///< the flicked disc touched an opposing disc first
        GOAL_KICK,  ///< the opponent gets a goal kick (ball in its goal in open play, or at rest in its box)
        KEEPER_CLEARS,  ///< the ball rests in the moving team's own small box: its goalkeeper clears it
    };
    Result result = NOTHING;
    bool valid = false;  ///< the disc was found and the release lies off it
    engine::Vec2 ball;   ///< where the ball rests, screen points
    std::vector<engine::Vec2>
        at;          ///< every body's place at the end, screen points, indexed like the snapshot
    int frames = 0;  ///< frames simulated
};

/// The impulse (kg m/s) a release at `release` gives the disc centred at `centre` (screen points): opposite
/// to the drag, proportional to its length up to the longest pull.
b2Vec2 flickImpulse(const engine::Vec2& centre, const engine::Vec2& release, float maxPull, float multiplier);

/// The force multiplier of a flick in `stage`.
float stageMultiplier(Stage stage);

/// True when `release` lies outside the disc's bounding box, so that the release flicks.
bool releasesOffDisc(const engine::Vec2& centre, const engine::Vec2& release, float pieceDiameter);

Outcome simulate(const WorldSnapshot& snapshot, const Flick& flick, const RolloutRules& rules);

}  // namespace cpu
