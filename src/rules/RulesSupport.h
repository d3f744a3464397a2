#pragma once
// Small helpers shared by the rule states: the game mode and period length of the running match, the
// period clock of the two period states, and showing or hiding optional nodes.
#include <cstdint>

#include "engine/Clock.h"

class BaseLayer;
class MatchLayer;

namespace engine {
class Node;
}

namespace RulesSupport {

/// Game mode of the settings record the layer plays (the application's when the layer has none yet);
/// -1 when there is no record.
int gameMode(const BaseLayer* layer);
/// The match property `time` (seconds per period); 0 when the record is not a match record.
int periodSeconds(const BaseLayer* layer);

/// The two modes played between two devices.
inline bool isConnectedMode(int mode) {
    return mode == 0 || mode == 4;
}
/// Modes that run the period clock: pass and play and the two connected modes.
inline bool hasPeriodClock(int mode) {
    return mode == 3 || isConnectedMode(mode);
}
/// The layer plays a match between two devices: a connected mode on a layer other than the
/// pass-and-play one. A connected mode played on the pass-and-play layer (as the launch does until the
/// connected match exists) plays by the local rules, so that its periods end and its second period starts.
bool isConnectedMatch(const BaseLayer* layer);

/// Shows or hides `node` when there is one.
void setVisible(engine::Node* node, bool visible);

/// One frame of a period clock kept in a state's members: adds the time since `lastTick` to
/// `elapsedSeconds` (engine clock, microseconds) unless paused, and returns the whole seconds left,
/// below zero once the period is over. Paused, it returns the seconds left without counting.
template <typename PeriodState>
int advancePeriodClock(PeriodState& state) {
    if (!state.clockPaused) {
        const int64_t now = engine::Clock::nowMicros();
        state.elapsedSeconds += static_cast<float>(static_cast<double>(now - state.lastTick) / 1000000.0);
        state.lastTick = engine::Clock::nowMicros();
    }
    return state.periodSeconds - static_cast<int>(state.elapsedSeconds);
}

}  // namespace RulesSupport
