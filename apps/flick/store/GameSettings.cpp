/*
 * Turns the settings into the record the core reads, and checks text for well-formed UTF-8. The
 * record's class follows the game mode; the mode's own fields are set while the concrete type is
 * known, the shared ones afterwards through the base class.
 */
#include "store/GameSettings.h"

std::unique_ptr<GameProperties> GameSettings::makeRecord() const {
    std::unique_ptr<GameProperties> record;
    if (gameMode == GAME_MODE_QUICK_GAME || gameMode == GAME_MODE_BLUETOOTH) {
        auto connected = std::make_unique<ConnectedMatchProperties>();
        connected->time = periodSeconds;
        connected->isServer = isServer;
        record = std::move(connected);
    } else if (gameMode == GAME_MODE_TRAINING) {
        // The period length is not passed on for training.
        auto training = std::make_unique<TrainingProperties>();
        training->trainingId = trainingId;
        training->isHome = isHome;
        record = std::move(training);
    } else {
        auto match = std::make_unique<MatchProperties>();
        match->time = periodSeconds;
        record = std::move(match);
    }
    record->gameMode = gameMode;
    record->theme = theme;
    record->firstTeamId = teams[0];
    record->firstUniformId = uniforms[0];
    record->secondTeamId = teams[1];
    record->secondUniformId = uniforms[1];
    record->firstPlayerName = names[0];
    record->secondPlayerName = names[1];
    record->firstPlayerPicturePath = pictures[0];
    record->secondPlayerPicturePath = pictures[1];
    return record;
}

bool isValidUtf8(const std::string& text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t codePoint = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // The lead byte gives the length and the top bits. For C3 A9, C3 leaves 3, and 3
            // shifted by six with 0x29 added gives U+00E9.
            length = 2;
            codePoint = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            codePoint = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            codePoint = c & 0x07;
        } else {
            // A continuation byte with no lead byte, or a byte from F8 up, ends here.
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + length > n) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        // `minimum` is indexed by sequence length: C0 80 decodes to 0, below 0x80, and is refused.
        if (codePoint < minimum[length] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}
