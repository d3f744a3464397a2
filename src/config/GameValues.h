#pragma once
// Tuning values of the rules, the turn timing and the physics materials. Counts are 32-bit, durations are
// 64-bit milliseconds so they compare directly against the millisecond clock; physics values are in
// Box2D's units (metres, kilograms per square metre, metres per second).
#include <cstdint>

namespace GameValues {

// Rules and timing.
constexpr int32_t MAX_MOVES_PER_TURN = 3;      ///< flicks in one ordinary turn
constexpr int32_t MAX_MOVES_PER_PENAULTY = 1;  ///< flicks in a fault kick or a shot on goal
constexpr int64_t TURN_DURATION_MILLIS = 30000;
constexpr int64_t KICK_DURATION_MILLIS =
    10000;  ///< kicker selection, fault kick, goalkeeper preparation, shot
constexpr int64_t BLUETOOTH_START_CHECK_INTERVAL_MILLIS = 100;
constexpr int32_t NUM_FIELD_PIECES = 3;  ///< per team, goalkeeper not counted
/// Iterations of the match's physics step (the computer's look-ahead steps the same way).
constexpr int32_t MATCH_VELOCITY_ITERATIONS = 5;
constexpr int32_t MATCH_POSITION_ITERATIONS = 5;

// The length of one period, seconds: the default when neither host nor player chose one, and the range a
// chosen length (command line, kept settings, menu, a peer's hello) must lie in.
constexpr int32_t DEFAULT_PERIOD_SECONDS = 120;
constexpr int32_t MIN_PERIOD_SECONDS = 1;
constexpr int32_t MAX_PERIOD_SECONDS = 24 * 3600;

// Physics materials.
constexpr float BALL_DENSITY = 1.0f;
constexpr float BALL_FRICTION = 0.4f;
constexpr float BALL_RESTITUTION = 0.0f;
constexpr float FIELD_PIECE_DENSITY = 1.0f;
constexpr float FIELD_PIECE_FRICTION = 0.4f;
constexpr float FIELD_PIECE_RESTITUTION = 0.7f;
constexpr float GOAL_KEEPER_DENSITY = 5000000.0f;
constexpr float GOAL_KEEPER_FRICTION = 0.4f;
constexpr float GOAL_KEEPER_RESTITUTION = 0.7f;
constexpr float GOAL_KEEPER_MAX_SPEED = 10.0f;  ///< metres per second, joystick fully deflected
constexpr float FIELD_WALL_FRICTION = 1.0f;
constexpr float FIELD_WALL_RESTITUTION = 1.0f;
constexpr float GOAL_RESTITUTION = 0.0f;

// Motion.
constexpr float FIELD_PIECE_MAX_FORCE = 55.0f;   ///< impulse (N s) of a flick pulled to the full pull length
constexpr float FIELD_PIECE_MAX_SPEED = 100.0f;  ///< metres per second; faster bodies get the normal damping
constexpr float FIELD_PIECE_MIN_SPEED = 1.0f;    ///< metres per second; slower bodies are stopped dead
constexpr float NORMAL_LINEAR_DAMPING = 2.0f;
constexpr float NORMAL_ANGULAR_DAMPING = 5.0f;
constexpr float STRONG_LINEAR_DAMPING = 5.0f;
constexpr float STRONG_ANGULAR_DAMPING = 10.0f;
constexpr float KICK_FORCE_MULTIPLIER = 2.0f;     ///< fault kicks, shots on goal, training kicks
constexpr float DEFAULT_FORCE_MULTIPLIER = 1.0f;  ///< ordinary flicks

}  // namespace GameValues
