#pragma once
// The desktop program's command line: every option is parsed, checked and stored here, for the runner
// and for the host screens, peer transport and trace that use them.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/base/LanguageType.h"
#include "engine/base/Types.h"

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool menu = false;       ///< show the start menu (a window without --mode does anyway)
    bool modeGiven = false;  ///< --mode was on the command line
    bool autoplay = false;  ///< the program plays both sides with touches (only its own in a connected match)
    bool achievements = false;     ///< print the training medals and exit
    std::optional<int> cpuLevel;   ///< a computer opponent at this level (1 to 3)
    int cpuTeam = 2;               ///< the team the computer opponent plays
    std::optional<int> cpu2Level;  ///< the other team also played by the computer, at this level

    // Game.
    std::string mode = "pass-and-play";  ///< pass-and-play, training, bluetooth or quick
    int gameMode = 3;                    ///< the settings record's gameMode for `mode`
    std::optional<int> drill;            ///< training drill number
    bool away = false;                   ///< play the away side (training and connected modes)
    std::optional<int> periodSeconds;    ///< length of one period
    std::optional<int> theme;
    std::optional<std::pair<int, int>> teams;
    std::optional<std::pair<int, int>> uniforms;
    std::optional<std::pair<std::string, std::string>> names;
    std::optional<std::pair<std::string, std::string>> pictures;

    // Peer connection (the listening side is the server).
    std::optional<int> listenPort;          ///< 0: any free port
    std::optional<std::string> listenHost;  ///< the address to listen on; every address when not given
    std::optional<std::string> portFile;    ///< where to write the port listened on
    std::optional<std::string> connectHost;
    std::optional<int> connectPort;
    std::optional<int> reconnectGraceSeconds;  ///< how long a lost connection may take to come back
    std::optional<int> waitSeconds;            ///< headless listener: how long to wait for the peer

    // Online play through the online service: a quick match, or a friend's game by code.
    std::optional<std::string> online;      ///< the servers, "URL[,URL...]"
    std::optional<std::string> friendCode;  ///< "new" (make a code and wait) or the friend's code
    bool onlineWaited = false;              ///< set once paired: this side waited, so it serves the match

    /// Whether this run plays a match with another program (over a link or online).
    bool linked() const { return listenPort || connectHost || online; }
    /// The side that serves a match between two programs (team 1): the listening one, or the one that
    /// waited in the online lobby.
    bool servesMatch() const { return listenPort.has_value() || (online && onlineWaited); }

    // Platform.
    engine::Size size{1280, 720};  ///< window size in points
    bool sizeGiven = false;        ///< --size was on the command line
    engine::LanguageType language = engine::LanguageType::ENGLISH;
    bool languageGiven = false;  ///< --lang was on the command line
    bool fullscreen = false;
    std::optional<uint64_t> seed;
    bool mute = false;
    std::optional<std::string> assets;

    // Headless runs only.
    std::optional<int> frames;
    std::optional<std::string> script;
    std::optional<std::string> screenshot;
    std::optional<std::string> trace;  ///< a file, or "-" for standard output
    std::optional<int> dumpEvery;      ///< a dump in the trace every N frames
    bool frameTimes = false;           ///< a window's frame times in the trace
    bool noDraw = false;               ///< frames are stepped but not drawn (screenshots still are)
    bool plainDrawing = false;         ///< drawing without its caches (the reference picture)

    // Replays.
    std::optional<std::string> record;  ///< write the run's replay to this file
    std::optional<std::string> replay;  ///< play this replay instead of a new game
    bool verify = false;                ///< headless: check that the replay ends as recorded
    std::optional<std::string> video;   ///< write the replay's drawn frames to this video file
    std::optional<float> videoFrom;     ///< seconds into the replay where the video begins
    std::optional<float> videoTo;       ///< seconds into the replay where it ends
};

/// Parses argv[1..]. On failure returns false with `error` naming the option and what is wrong.
struct GameSettings;

/// The name the computer's side carries at `level`: "Computer (level N)" or "Computador (nível N)".
std::string computerName(int level, bool portuguese);
/// The settings record's values as the command line gives them, over the host's defaults; a side the
/// computer plays carries its name and picture.
GameSettings settingsFromOptions(const Options& options);

bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error);

/// The text printed by --help.
std::string usageText();
/// The text printed by --version.
std::string versionText();
/// Whether this run starts at the menu: a window without --mode, or --menu.
bool startsAtMenu(const Options& options);

/// Strict number parsing: the whole text must be a decimal integer within the type's range.
bool parseInt(const std::string& text, int& value);
bool parseUint64(const std::string& text, uint64_t& value);
/// A finite decimal number.
bool parseFloat(const std::string& text, float& value);
