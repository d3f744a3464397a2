/*
 * Reads a settings record's game mode, tolerating a missing holder or record.
 */
#include "config/GameModes.h"

#include "config/GamePropertiesHolder.h"

namespace GameModes {

int of(const GamePropertiesHolder* holder) {
    if (!holder) holder = GamePropertiesHolder::getInstance();
    const GameProperties* properties = holder ? holder->gameProperties.get() : nullptr;
    // -1 equals no mode constant, so isConnected and hasPeriodClock both give false.
    return properties ? properties->gameMode : -1;
}

}  // namespace GameModes
