/*
 * Forwards construction to the base state and clamps timer readings to 0..1.
 */
#include "framework/TeamState.h"

#include <utility>

TeamState::TeamState(Field* field, std::string name) : State<SoccerTeam>(field, std::move(name)) {}

float TeamState::turnTimeFraction(int64_t timerMillis, float durationMillis) {
    if (timerMillis < 0) return 0.0f;
    const float elapsed = static_cast<float>(timerMillis);
    // A reading equal to the duration falls through and divides to 1; 15000 of 60000 gives 0.25.
    if (elapsed > durationMillis) return 1.0f;
    return elapsed / durationMillis;
}
