#pragma once
// What the rules ask of a settings record's game mode.
#include "config/GameProperties.h"

class GamePropertiesHolder;

namespace GameModes {

/// The two modes played between two devices.
inline bool isConnected(int mode) {
    return mode == GAME_MODE_QUICK_GAME || mode == GAME_MODE_BLUETOOTH;
}
/// Modes that run the period clock: pass and play and the two connected modes.
inline bool hasPeriodClock(int mode) {
    return mode == GAME_MODE_PASS_AND_PLAY || isConnected(mode);
}
/// The game mode of the record `holder` keeps (the application's when `holder` is null); -1 when there
/// is no record.
int of(const GamePropertiesHolder* holder);

}  // namespace GameModes
