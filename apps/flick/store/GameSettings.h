#pragma once
// The settings the desktop program gives the game, filled from its command line; it builds the settings
// record the core reads at every launch (of the class the game mode names).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "config/GameProperties.h"
#include "config/GameValues.h"

struct GameSettings {
    int32_t gameMode = GAME_MODE_PASS_AND_PLAY;
    int32_t trainingId = 0;  ///< --drill
    bool isHome = true;      ///< false with --away
    int32_t periodSeconds = GameValues::DEFAULT_PERIOD_SECONDS;
    int32_t theme = 0;
    std::array<int32_t, 2> teams{1, 2};                        ///< coat numbers, first then second side
    std::array<int32_t, 2> uniforms{1, 2};                     ///< uniform (and goalkeeper) numbers
    std::array<std::string, 2> names{"Player 1", "Player 2"};  ///< UTF-8; the host's profile names
    std::array<std::string, 2> pictures;  ///< picture files; empty selects the default picture
    bool isServer = false;                ///< --listen: this side hosts the connection

    /// A new record of the class gameMode names: ConnectedMatchProperties for 0 and 4, TrainingProperties
    /// for 2, MatchProperties otherwise.
    std::unique_ptr<GameProperties> makeRecord() const;
};

struct Options;

/// The settings the command line asks for (defaults where an option is not given).
GameSettings settingsFromOptions(const Options& options);

/// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(const std::string& text);
