#pragma once
// The host's settings record for one game, read at every launch. Integers are 32-bit, strings UTF-8.
#include <cstdint>
#include <string>

constexpr int32_t GAME_MODE_QUICK_GAME = 0;
constexpr int32_t GAME_MODE_TRAINING = 2;
constexpr int32_t GAME_MODE_PASS_AND_PLAY = 3;
constexpr int32_t GAME_MODE_BLUETOOTH = 4;

/// Settings common to every game mode.
struct GameProperties {
    virtual ~GameProperties() = default;
    int32_t gameMode = 0;
    int32_t theme = 0;
    int32_t firstTeamId = 0;
    int32_t firstUniformId = 0;
    int32_t secondTeamId = 0;
    int32_t secondUniformId = 0;
    std::string firstPlayerName;
    std::string secondPlayerName;
    std::string firstPlayerPicturePath;
    std::string secondPlayerPicturePath;
};

/// A match on one device: adds the length of one period.
struct MatchProperties : GameProperties {
    int32_t time = 0;  ///< seconds per period
};

/// A training drill.
struct TrainingProperties : GameProperties {
    int32_t trainingId = 0;
    bool isHome = false;  ///< on which side of the field the drill is laid out
};

/// A match between two devices.
struct ConnectedMatchProperties : MatchProperties {
    bool isServer = false;  ///< this device hosts the connection
};
