#pragma once
// Chooses the computer player's next flick: candidate flicks (disc, direction, pull) are each simulated
// on a copy of the world until everything rests, and the outcome is scored: a goal, an own goal (heavily
// negative), a foul (negative), the ball's distance to the opponent's goal, the ball left near one's own
// goal, and the discs between the ball and one's own goal. Level 1 tries few candidates and aims with a
// shaky hand, level 3 tries many, refines around the best and aims almost exactly. In open play it also
// looks for a shot worth announcing: one that scores against the goalkeeper where it stands and where a
// defender would put it. Everything it draws comes from the seed, so the same situation and seed give
// the same decision.
#include <cstdint>
#include <vector>

#include "cpu/Rollout.h"

namespace cpu {

/// How hard the computer thinks and how steady its hand is.
struct Level {
    int number = 1;
    int candidates = 16;           ///< flicks tried per decision
    int refinements = 0;           ///< further flicks tried around the best ones
    float aimNoiseDegrees = 7.0f;  ///< spread of the executed direction (standard deviation)
    float pullNoise = 0.12f;       ///< relative spread of the executed pull
    int shotCandidates = 8;        ///< shots tried per disc when looking for one to announce
    int robustnessSamples = 0;     ///< shaken tries of each of the best flicks, to prefer steady ones

    /// Level 1, 2 or 3 (anything else counts as the nearest of them).
    static Level of(int number);
};

/// What the computer sees when it is its move.
struct Situation {
    WorldSnapshot snapshot;
    int team = 2;  ///< the computer's team, 1 or 2
    Stage stage = Stage::PLAY;
    int ownSide = 1;    ///< Field::Side it defends in this period
    int movesLeft = 3;  ///< flicks left in this turn, this one included
    /// Discs it may flick: in play every disc on the pitch that no button covers, in a kick only the kicker.
    std::vector<int> discs;
    /// In open play: the kick button shows and may be pressed now.
    bool mayAnnounceShot = false;
};

struct Decision {
    enum Kind { NONE, FLICK, ANNOUNCE_SHOT };
    Kind kind = NONE;
    int index = -1;             ///< the disc to flick, or the kicker to choose after announcing
    engine::Vec2 release;       ///< where to lift the finger, screen points (the hand's shake included)
    engine::Vec2 aimedRelease;  ///< the release it aimed for, before the shake
    Outcome predicted;          ///< outcome of the aimed flick
    float score = 0.0f;
    int rollouts = 0;  ///< flicks simulated for this decision
};

/// The score of an outcome for the moving team (higher is better).
float scoreOutcome(const Situation& situation, const Outcome& outcome);

/// Thinks about `situation` at `level`; deterministic for a seed.
Decision decide(const Situation& situation, const Level& level, uint64_t seed);

/// Where a defender puts its goalkeeper: on the line between the ball and the centre of the goal it
/// defends, at the goalkeeper's distance from the goal line, inside the goalkeeper's box (screen points).
engine::Vec2 keeperGuardPoint(const PitchGeometry& pitch, int side, const engine::Vec2& ball,
                              const engine::Vec2& keeper);

}  // namespace cpu
