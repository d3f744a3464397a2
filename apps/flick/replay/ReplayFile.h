#pragma once
// A replay: everything a run needs to happen again (the settings record, the seed, the start of the game
// clock, every input with its frame, every peer command with the frame it ran in) and what the run saw
// (checksums of the bodies every few frames, the final score and state). Written as text, a header and
// then one event a line; the grammar is in the README. Reading is strict: a file that is not exactly
// right is refused with the line that is wrong.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/LanguageType.h"
#include "engine/base/Types.h"
#include "store/GameSettings.h"

struct ReplayEvent {
    enum class Kind {
        DOWN,    ///< a touch begins (id, x, y)
        MOVE,    ///< a touch moves (id, x, y)
        UP,      ///< a touch ends (id, x, y)
        CANCEL,  ///< a touch is cancelled (id, x, y)
        KEY,     ///< a key is pressed or released (key, pressed)
        TEXT,    ///< typed text (text)
        HOST,    ///< the host calls the message entry (code, text)
        RELOAD,  ///< the host reloads the empty start scene
        PEER,    ///< a peer command, run by the connected match in this frame (code, text)
        SCREEN,  ///< the host acts on its screens itself (text: notice, dismiss, press or close; first,
                 ///< second)
        SUM,     ///< the checksum of the bodies after this frame (sum)
    };
    Kind kind = Kind::DOWN;
    int frame = 0;  ///< counted from the first frame of the game
    /// Delivered before the frame starts (between two frames) instead of with the frame's own input.
    /// Host calls, reloads and peer commands always come before their frame.
    bool early = false;
    int line = 0;              ///< line in the file it was read from (0 when made in memory)
    int id = 0;                ///< touch number
    float x = 0.0f, y = 0.0f;  ///< touch location in points, origin bottom-left
    int key = 0;               ///< engine::KeyCode as a number
    bool pressed = true;
    int code = 0;
    std::string text;
    std::string first, second;  ///< a screen call's arguments
    uint64_t sum = 0;
};

/// The end of a replay: the last frame run and what the game showed after it.
struct ReplayEnd {
    int frame = 0;
    int leftScore = 0, rightScore = 0;
    uint64_t state = 0;  ///< checksum of the game's whole state (the dump's fields)
};

struct Replay {
    static constexpr int FORMAT_VERSION = 1;
    /// The longest line read, in bytes; a longer one is refused.
    static constexpr size_t MAX_LINE = 4096;
    /// The largest replay file read.
    static constexpr size_t MAX_FILE = 64u << 20;

    std::string program;      ///< the program and version that wrote it ("flick 1.0")
    std::string started;      ///< when the game began, UTC, "YYYY-MM-DDTHH:MM:SSZ"
    uint64_t seed = 0;        ///< the fixed seed of the random generator at the game's start
    int64_t clockMillis = 0;  ///< the manual game clock just before the first frame
    engine::Size size{1280, 720};
    engine::LanguageType language = engine::LanguageType::ENGLISH;
    int every = 15;  ///< frames between two body checksums
    /// The game was started from the menu (its host screens lead back to it), not from the command line.
    bool fromMenu = false;
    GameSettings settings;
    std::vector<ReplayEvent> events;  ///< in the order they apply: by frame, then as recorded
    ReplayEnd end;

    /// The replay as text.
    std::string format() const;
    /// Reads replay text; `source` names it in errors. False with `error` ("SOURCE:LINE: what is wrong")
    /// when anything in it is wrong; `replay` is then unspecified.
    static bool parse(const std::string& text, const std::string& source, Replay& replay, std::string& error);
    /// Reads a replay file (a regular file of at most MAX_FILE bytes).
    static bool load(const std::string& path, Replay& replay, std::string& error);
    /// Writes the replay to `path` atomically (a temporary file beside it, synced, renamed over it). False
    /// with `error` when it cannot.
    bool save(const std::string& path, std::string& error) const;
};

/// "pass-and-play", "training", "bluetooth" or "quick" for a settings record's game mode.
std::string replayModeName(int gameMode);
/// Texts in a replay line: backslash, control characters and bytes that are not UTF-8 as \xNN, "\\"
/// for the backslash itself, everything else as it is.
/// Spaces are escaped too unless `spaces` (a header's text, which runs to the line's end).
std::string escapeReplayText(const std::string& text, bool spaces = false);
/// The reverse; false on a bad escape, a raw control character or (unless `spaces`) a raw space.
bool unescapeReplayText(const std::string& text, std::string& out, bool spaces = false);
