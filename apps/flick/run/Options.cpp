/*
 * Turns the command line into an Options value and, from that, the settings a game starts with.
 * One table holds a row for each option, with its help text and the function that checks and
 * stores its value; parseOptions() looks arguments up in it and usageText() prints from it.
 * Parsing applies the options in command-line order and checks the combinations afterwards, since
 * an option may depend on one that comes later. Failures come back as false with a message in
 * `error`. settingsFromOptions() repeats none of these checks, so it takes options that
 * parseOptions() accepted.
 */
#include "run/Options.h"

#include "config/GameProperties.h"
#include "config/GameValues.h"
#include "config/Resources.h"
#include "store/GameSettings.h"
#include "store/PictureFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace {

// Splits at the one separator the text may hold: "3,4" gives "3" and "4", while "34", "1,2,3",
// "3," and ",4" fail. An empty half is noticed only after both outputs are written, so they count
// only when the result is true.
bool splitPair(const std::string& text, char separator, std::string& first, std::string& second) {
    size_t at = text.find(separator);
    if (at == std::string::npos || text.find(separator, at + 1) != std::string::npos) return false;
    first = text.substr(0, at);
    second = text.substr(at + 1);
    return !first.empty() && !second.empty();
}

}  // namespace

// The whole text must be a decimal number that fits an int: "12" and "+12" pass, while "12a", "
// 12" and "99999999999" fail. `value` may have been written even on failure, as with "12a".
bool parseInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars takes a minus sign but no plus, so a leading plus is stepped over first; a
    // lone "+" then leaves nothing to read and fails.
    if (*begin == '+') ++begin;
    auto result = std::from_chars(begin, end, value);
    // Both tests are needed: the error code catches missing digits and numbers out of range, the
    // end pointer catches trailing text.
    return result.ec == std::errc() && result.ptr == end;
}

// Unlike parseInt(), this takes no sign at all, so "+5" fails as "-5" does. The full 64-bit range
// is open: 18446744073709551615 passes, and one more overflows and fails.
bool parseUint64(const std::string& text, uint64_t& value) {
    if (text.empty() || text[0] == '-') return false;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool parseFloat(const std::string& text, float& value) {
    if (text.empty()) return false;
    // strtod() reports a range error through errno but does not clear it on success, so a value
    // left by an earlier call would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    // An end pointer short of the text's end means trailing characters, as in "3s". The finite
    // check refuses "inf" and "nan", which strtod() itself accepts. The limit of 1e30 lies below
    // the largest float, about 3.4e38, so the narrowing below cannot overflow.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(d) || std::fabs(d) > 1e30)
        return false;
    value = float(d);
    return true;
}

std::string versionText() {
    return "flick 1.0\n";
}

// --menu decides on its own, even headless; otherwise a run without a window does not get the
// menu. --listen and --connect are tested by themselves because checkTogether() gives a linked run
// the quick mode without setting modeGiven.
bool startsAtMenu(const Options& options) {
    return options.menu ||
           (!options.headless && !options.modeGiven && !options.autoplay && !options.cpuLevel &&
            !options.listenPort && !options.connectHost && !options.drill);
}

namespace {

// What parsing remembers besides the options themselves, for the checks across options.
struct ParseState {
    // cpuTeam is a plain number with a default, so its value cannot show whether --cpu-team was
    // given. The checks across options need to know, as the option is refused without --cpu.
    bool cpuTeamGiven = false;
};

using Apply = bool (*)(const std::string& value, Options& options, ParseState& state, std::string& error);

// One command-line option: its name, the word for its value in the help (empty for a switch), its group
// in the help, its help lines (the first beside the name, the others below it), and how it is applied.
struct OptionRow {
    const char* name;
    // An empty string marks a switch: parseOptions() then refuses a value for it, and usageText()
    // prints the name alone. It must not be null, since both read its first character.
    const char* argument;
    const char* group;
    // Needs at least one line, because usageText() takes the first without checking that there is
    // one.
    std::vector<const char*> help;
    // A plain function pointer, so the lambdas in the table capture nothing and get what they work
    // on as arguments. The switches return the result of their assignment, which sets the flag and
    // reports success at once.
    Apply apply;
};

// The result is false whatever the message, so a check can store its message and leave in one
// statement.
bool fail(std::string& error, const std::string& message) {
    error = message;
    return false;
}

// Both limits are included. `out` is written only after the number has passed, so a refused value
// leaves the option as it was.
bool wholeNumber(const char* name, const std::string& text, int min, int max, int& out, std::string& error) {
    int value = 0;
    if (!parseInt(text, value) || value < min || value > max)
        return fail(error, std::string("option ") + name + " needs a whole number from " +
                               std::to_string(min) + " to " + std::to_string(max) + ", not '" + text + "'");
    out = value;
    return true;
}

// Goes through a plain int so that `out` gains a value only on success. A set optional therefore
// means that the option was given, even with 0, and the checks across options rely on this.
bool optionalNumber(const char* name, const std::string& text, int min, int max, std::optional<int>& out,
                    std::string& error) {
    int value = 0;
    if (!wholeNumber(name, text, min, max, value, error)) return false;
    out = value;
    return true;
}

// Two numbers A,B each from 0 to count - 1 (the pictures the asset catalogue holds).
bool numberPair(const char* name, const std::string& text, int count, std::optional<std::pair<int, int>>& out,
                std::string& error) {
    // `count` itself is out of range, unlike the upper limit of wholeNumber(): with a count of 10,
    // "0,9" passes and "0,10" fails.
    std::string a, b;
    int x = 0, y = 0;
    if (!splitPair(text, ',', a, b) || !parseInt(a, x) || !parseInt(b, y) || x < 0 || y < 0 || x >= count ||
        y >= count)
        return fail(error, std::string("option ") + name + " needs two numbers from 0 to " +
                               std::to_string(count - 1) + ", not '" + text + "'");
    // Set as a whole once both numbers are good, so the option cannot end up with half a pair.
    out = std::make_pair(x, y);
    return true;
}

// Writes straight into `out`, even when the split fails on an empty half. The callers therefore
// pass a local pair and copy it to the options once their own checks are through.
bool textPair(const char* name, const std::string& text, std::pair<std::string, std::string>& out,
              std::string& error) {
    if (!splitPair(text, ',', out.first, out.second))
        return fail(error, std::string("option ") + name + " needs two values A,B, not '" + text + "'");
    return true;
}

bool nonEmpty(const char* name, const char* what, const std::string& text, std::optional<std::string>& out,
              std::string& error) {
    // An empty value can arrive through "--script=" or a quoted empty argument. Nothing else about
    // the text is examined here, not even whether a named file exists.
    if (text.empty()) return fail(error, std::string("option ") + name + " needs " + what);
    out = text;
    return true;
}

// usageText() prints these group names as headings and compares their text to find where a new
// group begins.
const char* const GAME = "Game:";
const char* const CONNECTION =
    "Connection (two programs over TCP; the listening side is the server and plays team 1):";
const char* const ONLINE =
    "Online (through a NATS server or cluster; the player who waited is the server and plays team 1):";
const char* const PLATFORM = "Platform:";
const char* const HEADLESS = "Headless only:";
const char* const REPLAYS =
    "Replays (games played in a window are kept in $XDG_DATA_HOME/flick/replays/, the last 50):";

// Every option, in the order the help lists them.
const std::vector<OptionRow>& optionTable() {
    // Built on the first call and kept until the program ends, so the row pointers that
    // findOption() hands out stay valid. The order matters to the help, which prints a heading
    // wherever a row's group differs from that of the row before.
    static const std::vector<OptionRow> table = {
        {"--menu",
         "",
         GAME,
         {"start at the menu (also headless)"},
         [](const std::string&, Options& o, ParseState&, std::string&) { return o.menu = true; }},
        {"--mode",
         "pass-and-play|training|bluetooth|quick",
         GAME,
         {"game mode (default pass-and-play, no menu)"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             // A mode added here must also be added to the argument text above and to the message
             // below, which spell the names out by hand.
             static const std::map<std::string, int> modes = {{"pass-and-play", GAME_MODE_PASS_AND_PLAY},
                                                              {"training", GAME_MODE_TRAINING},
                                                              {"bluetooth", GAME_MODE_BLUETOOTH},
                                                              {"quick", GAME_MODE_QUICK_GAME}};
             auto it = modes.find(v);
             if (it == modes.end())
                 return fail(error, "option --mode needs pass-and-play, training, bluetooth or quick, not '" +
                                        v + "'");
             // The name is kept beside the number because checkTogether() quotes it in its
             // messages; modeGiven tells a chosen mode from the default one.
             o.mode = v;
             o.gameMode = it->second;
             o.modeGiven = true;
             return true;
         }},
        {"--drill",
         "N",
         GAME,
         {"with --mode training: drill 0 to 4, the menu's Drill 1 to 5 (default 0)"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             // Numbered as the drills' own records number them; the menu shows each as one more.
             return optionalNumber("--drill", v, 0, 4, o.drill, error);
         }},
        {"--away",
         "",
         GAME,
         {"play the away side"},
         [](const std::string&, Options& o, ParseState&, std::string&) { return o.away = true; }},
        {"--period",
         "SECONDS",
         GAME,
         {"length of one period (more than 0)"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             return optionalNumber("--period", v, GameValues::MIN_PERIOD_SECONDS,
                                   GameValues::MAX_PERIOD_SECONDS, o.periodSeconds, error);
         }},
        {"--theme",
         "N",
         GAME,
         {"field theme number"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             // The upper limit is included, hence the - 1: with 5 themes, 0 to 4 would pass.
             return optionalNumber("--theme", v, 0, Resources::THEME_COUNT - 1, o.theme, error);
         }},
        {"--teams",
         "A,B",
         GAME,
         {"team (coat) numbers of the two sides"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             return numberPair("--teams", v, Resources::TEAM_PICTURE_COUNT, o.teams, error);
         }},
        {"--uniforms",
         "A,B",
         GAME,
         {"uniform numbers of the two sides"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             return numberPair("--uniforms", v, Resources::TEAM_PICTURE_COUNT, o.uniforms, error);
         }},
        {"--names",
         "A,B",
         GAME,
         {"player names of the two sides"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             // Collected in a local pair, so that the options' names stay as they were unless both
             // halves pass.
             std::pair<std::string, std::string> names;
             if (!textPair("--names", v, names, error)) return false;
             // Arguments are raw bytes in whatever encoding they were typed or scripted, so both
             // names are checked before they are kept.
             if (!isValidUtf8(names.first) || !isValidUtf8(names.second))
                 return fail(error, "option --names needs UTF-8 text, and '" + v + "' is not");
             o.names = names;
             return true;
         }},
        {"--pictures",
         "A,B",
         GAME,
         {"player picture files of the two sides"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             std::pair<std::string, std::string> pictures;
             if (!textPair("--pictures", v, pictures, error)) return false;
             // Looping over pointers lets the last statement replace each path in place. That
             // happens after the check, so the message quotes the path as it was given.
             for (std::string* path : {&pictures.first, &pictures.second}) {
                 // An empty answer means the file will do; otherwise the text goes into the
                 // message. The first bad file ends the check, so only that one is reported.
                 const std::string problem = pictureFileProblem(*path);
                 if (!problem.empty())
                     return fail(error, "option --pictures needs two readable picture files A,B; '" + *path +
                                            "': " + problem);
                 *path = absolutePicturePath(*path);
             }
             o.pictures = pictures;
             return true;
         }},
        {"--listen",
         "[HOST:]PORT",
         CONNECTION,
         {"wait for the peer on PORT (0: a free port); prints 'listening on HOST:PORT'"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             // PORT, or HOST:PORT to listen on one address only.
             const size_t colon = v.rfind(':');
             int port = 0;
             // The last colon marks the port, so a host with colons of its own stays whole;
             // without a colon the full text is the port. "localhost:7000" gives the host
             // "localhost" and port 7000, while "7000" gives the port only.
             const std::string portText = colon == std::string::npos ? v : v.substr(colon + 1);
             // A colon in front, as in ":7000", is refused because the host it announces is empty.
             // Port 0 passes here, unlike with --connect.
             if (colon == 0 || !parseInt(portText, port) || port < 0 || port > 65535)
                 return fail(
                     error, "option --listen needs [HOST:]PORT with a port from 0 to 65535, not '" + v + "'");
             if (colon != std::string::npos) o.listenHost = v.substr(0, colon);
             o.listenPort = port;
             return true;
         }},
        {"--port-file",
         "F",
         CONNECTION,
         {"with --listen: write the port listened on to F"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             return nonEmpty("--port-file", "a file", v, o.portFile, error);
         }},
        {"--connect",
         "HOST:PORT",
         CONNECTION,
         {"join a listening peer (plays team 2), trying for up to 30 s",
          "(--mode quick is the default with these; --mode bluetooth also runs over TCP)"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             const size_t colon = v.rfind(':');
             int port = 0;
             // A host is required, so a bare "7000" fails, as does ":7000". Port 0 fails too: it
             // can ask for a free port when listening, but it names nothing to connect to.
             if (colon == std::string::npos || colon == 0 || !parseInt(v.substr(colon + 1), port) ||
                 port < 1 || port > 65535)
                 return fail(error,
                             "option --connect needs HOST:PORT with a port from 1 to 65535, not '" + v + "'");
             o.connectHost = v.substr(0, colon);
             o.connectPort = port;
             return true;
         }},
        {"--online",
         "URL[,URL...]",
         ONLINE,
         {"a quick match with the next player waiting for the same period and version",
          "(servers nats://HOST:PORT or tls://HOST:PORT; kept in the settings as online.servers;",
          "a user and password or a credentials file are read from the settings only:",
          "online.user, online.password, online.credentials)"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             return nonEmpty("--online", "the server's URL (nats://HOST:PORT[,...])", v, o.online, error);
         }},
        {"--friend",
         "new|CODE",
         ONLINE,
         {"with --online: make a friend code and wait for the friend, or join the friend whose code it is"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             return nonEmpty("--friend", "'new' or a friend's code", v, o.friendCode, error);
         }},
        {"--reconnect-grace",
         "S",
         CONNECTION,
         {"how long a lost connection may take to come back before the match is lost",
          "(default 30, kept in the settings; 0 to 3600)"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             // 0 is a valid choice, and the optional keeps it distinct from not giving the option
             // at all.
             return optionalNumber("--reconnect-grace", v, 0, 3600, o.reconnectGraceSeconds, error);
         }},
        {"--wait",
         "S",
         CONNECTION,
         {"headless, with --listen or --online: how long to wait for the peer (default 120)"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             // The upper limit is one day, 86400 seconds.
             return optionalNumber("--wait", v, 1, 24 * 3600, o.waitSeconds, error);
         }},
        {"--size",
         "WxH",
         PLATFORM,
         {"window size in points (default 1280x720); the window can be resized"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             std::string w, h;
             int width = 0, height = 0;
             // Only a lower-case x separates the sides, so "1280x720" passes and "1280X720" does
             // not. Each side is checked alone, with no rule about their proportion: "8192x16"
             // passes.
             if (!splitPair(v, 'x', w, h) || !parseInt(w, width) || !parseInt(h, height) || width < 16 ||
                 height < 16 || width > 8192 || height > 8192)
                 return fail(error,
                             "option --size needs WxH with each side from 16 to 8192, not '" + v + "'");
             o.size = engine::Size(float(width), float(height));
             // The size has a default, so this flag is what lets checkReplay() see that the option
             // was given.
             o.sizeGiven = true;
             return true;
         }},
        {"--fullscreen",
         "",
         PLATFORM,
         {"start in full screen (F11 or Alt+Enter toggle it)"},
         [](const std::string&, Options& o, ParseState&, std::string&) { return o.fullscreen = true; }},
        {"--lang",
         "en|pt",
         PLATFORM,
         {"language (default: the stored one, else the desktop's locale)"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             if (v == "en") {
                 o.language = engine::LanguageType::ENGLISH;
             } else if (v == "pt") {
                 o.language = engine::LanguageType::PORTUGUESE;
             } else {
                 return fail(error, "option --lang needs en or pt, not '" + v + "'");
             }
             // Tells a language chosen for this run from the one the options hold anyway;
             // checkReplay() looks at the flag, not at the language.
             o.languageGiven = true;
             return true;
         }},
        {"--seed",
         "N",
         PLATFORM,
         {"fix the random seed (reproducible runs)"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             // Read as 64 bits, since parseInt() would refuse seeds above 2147483647.
             uint64_t seed = 0;
             if (!parseUint64(v, seed))
                 return fail(error, "option --seed needs a whole number of 0 or more, not '" + v + "'");
             o.seed = seed;
             return true;
         }},
        {"--mute",
         "",
         PLATFORM,
         {"no sound (what is played is still recorded)"},
         [](const std::string&, Options& o, ParseState&, std::string&) { return o.mute = true; }},
        {"--autoplay",
         "",
         PLATFORM,
         {"the program plays both sides with touches, or the drill (headless: until the",
          "match or the drill is over); in a connected match it plays this side's team only"},
         [](const std::string&, Options& o, ParseState&, std::string&) { return o.autoplay = true; }},
        {"--cpu",
         "1|2|3",
         PLATFORM,
         {"a computer opponent at that level plays team 2 (pass-and-play)"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             return optionalNumber("--cpu", v, 1, 3, o.cpuLevel, error);
         }},
        {"--cpu-team",
         "1|2",
         PLATFORM,
         {"the team the computer opponent plays (default 2)"},
         [](const std::string& v, Options& o, ParseState& state, std::string& error) {
             // Marked before the value is checked, which does not matter: a bad value ends the
             // parsing, and the state goes with it.
             state.cpuTeamGiven = true;
             return wholeNumber("--cpu-team", v, 1, 2, o.cpuTeam, error);
         }},
        {"--cpu2",
         "1|2|3",
         PLATFORM,
         {"the other team is played by the computer too, at that level"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             return optionalNumber("--cpu2", v, 1, 3, o.cpu2Level, error);
         }},
        {"--assets",
         "DIR",
         PLATFORM,
         {"asset directory (default: $FLICK_ASSETS, else the installed or the build's assets)"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             return nonEmpty("--assets", "a directory", v, o.assets, error);
         }},
        {"--headless",
         "",
         HEADLESS,
         {"run without a window: fixed 1/30 s frames, software drawing"},
         [](const std::string&, Options& o, ParseState&, std::string&) { return o.headless = true; }},
        {"--frames",
         "N",
         HEADLESS,
         {"frames to run (default: up to the script's last frame, else 1)"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             // 0 frames are allowed, whereas --dump-every starts at 1 because its number is the
             // distance between two dumps.
             return optionalNumber("--frames", v, 0, 100000000, o.frames, error);
         }},
        {"--no-draw",
         "",
         HEADLESS,
         {"step frames without drawing them (screenshots still draw their frame)"},
         [](const std::string&, Options& o, ParseState&, std::string&) { return o.noDraw = true; }},
        {"--plain-drawing",
         "",
         HEADLESS,
         {"draw without the drawing caches (slower; the reference they are checked against)"},
         [](const std::string&, Options& o, ParseState&, std::string&) { return o.plainDrawing = true; }},
        {"--script",
         "FILE",
         HEADLESS,
         {"input script, one event a line: FRAME EVENT ARGS ('#' starts a comment)",
          "events: down X Y | move X Y | up X Y | cancel | type TEXT |",
          "        key back|backspace|enter|up|down|left|right |",
          "        host CODE [TEXT] | reload | dump | memory |",
          "        screenshot FILE | quit   (X, Y in points from the bottom-left)"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             return nonEmpty("--script", "a file", v, o.script, error);
         }},
        {"--screenshot",
         "FILE",
         HEADLESS,
         {"write the last frame as PNG"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             return nonEmpty("--screenshot", "a file", v, o.screenshot, error);
         }},
        {"--trace",
         "FILE|-",
         HEADLESS,
         {"write the trace (one JSON object a line) to FILE or standard output", "(in a window too)"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             return nonEmpty("--trace", "a file or -", v, o.trace, error);
         }},
        {"--dump-every",
         "N",
         HEADLESS,
         {"write a dump to the trace every N frames (needs --trace; in a window too)"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             return optionalNumber("--dump-every", v, 1, 100000000, o.dumpEvery, error);
         }},
        {"--frame-times",
         "",
         HEADLESS,
         {"in a window: each shown frame's time and the frames stepped for it in the trace",
          "(needs --trace)"},
         [](const std::string&, Options& o, ParseState&, std::string&) { return o.frameTimes = true; }},
        {"--achievements",
         "",
         HEADLESS,
         {"print the training medals kept (drill and field, as the menu names them) and exit"},
         [](const std::string&, Options& o, ParseState&, std::string&) { return o.achievements = true; }},
        {"--help",
         "",
         HEADLESS,
         {"show this text"},
         [](const std::string&, Options& o, ParseState&, std::string&) { return o.help = true; }},
        {"--version",
         "",
         HEADLESS,
         {"show the program's version"},
         [](const std::string&, Options& o, ParseState&, std::string&) { return o.version = true; }},
        {"--record",
         "FILE",
         REPLAYS,
         {"also write this run's replay to FILE (headless too)"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             return nonEmpty("--record", "a file", v, o.record, error);
         }},
        {"--replay",
         "FILE",
         REPLAYS,
         {"play a replay (in a window: pause, speeds and jumps)"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             return nonEmpty("--replay", "a file", v, o.replay, error);
         }},
        {"--verify",
         "",
         REPLAYS,
         {"with --replay and --headless: check that it ends as recorded",
          "(exit 0; 4 naming the first frame that differs)"},
         [](const std::string&, Options& o, ParseState&, std::string&) { return o.verify = true; }},
        {"--video",
         "OUT.mp4",
         REPLAYS,
         {"with --replay: write its frames as a 30 fps video"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             return nonEmpty("--video", "a file", v, o.video, error);
         }},
        {"--from",
         "S",
         REPLAYS,
         {"with --video: where the video begins, in seconds of the replay"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             float seconds = 0;
             // Fractions are fine, so "1.5" is taken. Whether the end lies after the beginning
             // cannot be told yet, as --to may come later on the command line; checkReplay()
             // compares the two.
             if (!parseFloat(v, seconds) || seconds < 0)
                 return fail(error, "option --from needs a number of seconds of 0 or more, not '" + v + "'");
             o.videoFrom = seconds;
             return true;
         }},
        {"--to",
         "S",
         REPLAYS,
         {"with --video: where it ends, in seconds of the replay"},
         [](const std::string& v, Options& o, ParseState&, std::string& error) {
             float seconds = 0;
             if (!parseFloat(v, seconds) || seconds < 0)
                 return fail(error, "option --to needs a number of seconds of 0 or more, not '" + v + "'");
             o.videoTo = seconds;
             return true;
         }},
    };
    return table;
}

// Compares whole names, so a shortened "--head" is not found. Null means that there is no such
// option, and the caller makes the message.
const OptionRow* findOption(const std::string& name) {
    for (const OptionRow& row : optionTable())
        if (name == row.name) return &row;
    return nullptr;
}

// The replay options together, and the options a replay refuses: the replay holds the game, so what
// would change it is refused rather than silently overridden.
bool checkReplay(const Options& options, const ParseState& state, std::string& error) {
    // The options that need a replay are checked first, because the function returns early when
    // there is none.
    if (options.verify && !options.replay) return fail(error, "option --verify needs --replay FILE");
    if (options.video && !options.replay) return fail(error, "option --video needs --replay FILE");
    // When both ends were given without --video, the message names --from; one name is enough to
    // point at what is missing.
    if ((options.videoFrom || options.videoTo) && !options.video)
        return fail(error,
                    std::string("option ") + (options.videoFrom ? "--from" : "--to") + " needs --video FILE");
    // Equal times are refused too, as "--from 5 --to 5" would leave no stretch to write. With only
    // one end given there is nothing to compare.
    if (options.videoFrom && options.videoTo && *options.videoTo <= *options.videoFrom)
        return fail(error, "option --to must lie after --from");
    if (options.verify && !options.headless) return fail(error, "option --verify works only with --headless");
    if (options.verify && options.video)
        return fail(error, "options --verify and --video exclude each other");
    if (!options.replay) return true;
    // Each pair holds whether an option was given and its name. The first one set is reported, in
    // the order of this list and not of the command line. Mode, language, size and the computer's
    // team have defaults, so they come in through their flags. --cpu2 needs no entry: beside --cpu
    // it is refused here, and without --cpu by checkTogether().
    for (auto [set, name] : {std::make_pair(options.modeGiven, "--mode"),
                             std::make_pair(options.drill.has_value(), "--drill"),
                             std::make_pair(options.away, "--away"),
                             std::make_pair(options.periodSeconds.has_value(), "--period"),
                             std::make_pair(options.theme.has_value(), "--theme"),
                             std::make_pair(options.teams.has_value(), "--teams"),
                             std::make_pair(options.uniforms.has_value(), "--uniforms"),
                             std::make_pair(options.names.has_value(), "--names"),
                             std::make_pair(options.pictures.has_value(), "--pictures"),
                             std::make_pair(options.listenPort.has_value(), "--listen"),
                             std::make_pair(options.connectHost.has_value(), "--connect"),
                             std::make_pair(options.seed.has_value(), "--seed"),
                             std::make_pair(options.autoplay, "--autoplay"),
                             std::make_pair(options.cpuLevel.has_value(), "--cpu"),
                             std::make_pair(state.cpuTeamGiven, "--cpu-team"),
                             std::make_pair(options.script.has_value(), "--script"),
                             std::make_pair(options.frames.has_value(), "--frames"),
                             std::make_pair(options.record.has_value(), "--record"),
                             std::make_pair(options.menu, "--menu"),
                             std::make_pair(options.languageGiven, "--lang"),
                             std::make_pair(options.sizeGiven, "--size")})
        if (set)
            return fail(error, std::string("option ") + name +
                                   " cannot be used with --replay: the replay sets the game");
    return true;
}

// What the options say together: the checks that no single option can make alone.
bool checkTogether(Options& options, const ParseState& state, std::string& error) {
    // Comes first, so that a game option beside --replay is refused for that reason and not for
    // some clash further down.
    if (!checkReplay(options, state, error)) return false;
    if (!options.headless) {
        // The tracing options are left out although the help lists them under the headless
        // heading, because they work in a window too.
        for (auto [set, name] : {std::make_pair(options.frames.has_value(), "--frames"),
                                 std::make_pair(options.script.has_value(), "--script"),
                                 std::make_pair(options.screenshot.has_value(), "--screenshot"),
                                 std::make_pair(options.noDraw, "--no-draw"),
                                 std::make_pair(options.plainDrawing, "--plain-drawing")})
            if (set) return fail(error, std::string("option ") + name + " works only with --headless");
    }
    if (options.friendCode && !options.online) return fail(error, "option --friend needs --online URL");
    if (options.online && (options.listenPort || options.connectHost))
        return fail(error,
                    "option --online excludes --listen and --connect: the online service pairs the two");
    const bool linked = options.linked();
    // This default is why `options` is not const here. It has to be set before the mode checks
    // below, which read gameMode. modeGiven stays false, so "--menu --listen 0" is reported as a
    // clash with the connection and not with a --mode that was never typed.
    if (linked && !options.modeGiven) {
        options.mode = "quick";
        options.gameMode = GAME_MODE_QUICK_GAME;
    }
    // Only a typed mode can fail here, since the default set above passes. The nested choice names
    // one option for the message: --listen first, then --connect, and --online when neither is
    // set.
    if (linked && options.gameMode != GAME_MODE_QUICK_GAME && options.gameMode != GAME_MODE_BLUETOOTH)
        return fail(error, std::string("option ") +
                               (options.listenPort    ? "--listen"
                                : options.connectHost ? "--connect"
                                                      : "--online") +
                               " needs --mode quick or bluetooth, not --mode " + options.mode);
    if (options.menu && options.modeGiven)
        return fail(error, "options --menu and --mode exclude each other: the menu chooses the mode");
    if (options.menu && linked)
        return fail(error, "options --menu and --listen/--connect/--online exclude each other");
    if (options.autoplay && options.menu) return fail(error, "option --autoplay plays a match, not the menu");
    // The optional is tested, not its number, so "--listen 0" counts as listening. That is where
    // the file helps most, as the port is not known beforehand.
    if (options.portFile && !options.listenPort) return fail(error, "option --port-file needs --listen");
    // --connect does not qualify: its help gives it a limit of its own, 30 s of trying.
    if (options.waitSeconds && !options.listenPort && !options.online)
        return fail(error, "option --wait needs --listen or --online");
    // A linked run passes whatever its mode, since the program then plays one team only. Without a
    // link, "--autoplay --mode quick" fails, while pass-and-play and training pass.
    if (options.autoplay && options.gameMode != GAME_MODE_PASS_AND_PLAY &&
        options.gameMode != GAME_MODE_TRAINING && !linked)
        return fail(
            error,
            "option --autoplay plays a pass-and-play match or a training drill, or this side of a connected "
            "one (with --listen or --connect), not --mode " +
                options.mode + " alone");
    // Both options only refine --cpu. If both were given without it, the message names --cpu2.
    if ((state.cpuTeamGiven || options.cpu2Level) && !options.cpuLevel)
        return fail(error, std::string("option ") + (options.cpu2Level ? "--cpu2" : "--cpu-team") +
                               " needs --cpu LEVEL");
    // Compared after linked runs got their default mode, so "--cpu 2 --listen 0" fails here with
    // quick as the mode, although no --mode was typed.
    if (options.cpuLevel && options.gameMode != GAME_MODE_PASS_AND_PLAY)
        return fail(error,
                    "option --cpu plays one side of a pass-and-play match, not --mode " + options.mode);
    if (options.cpu2Level && options.autoplay)
        return fail(
            error, "options --cpu2 and --autoplay exclude each other: the computer already plays both teams");
    // Being given is what counts, not the number, so "--drill 0" needs the training mode as well.
    if (options.drill && options.gameMode != GAME_MODE_TRAINING)
        return fail(error, "option --drill chooses a training drill and needs --mode training, not " +
                               (options.modeGiven ? "--mode " + options.mode
                                                  : std::string("the default --mode pass-and-play")));
    // Refused rather than ignored, since a run without a trace would drop the dumps without a
    // word.
    if (options.dumpEvery && !options.trace)
        return fail(error, "option --dump-every needs --trace to write the dumps to");
    if (options.frameTimes && !options.trace)
        return fail(error, "option --frame-times needs --trace to write the frame times to");
    if (options.listenPort && options.connectHost)
        return fail(
            error, "options --listen and --connect exclude each other: one side listens, the other connects");
    return true;
}

}  // namespace

// Builds the list from the option table, so a new row shows up in the help without a change here.
// Only the introduction is written out by hand.
std::string usageText() {
    // Help lines start in this column; a name and argument too long for it put the help after a gap.
    constexpr size_t HELP_COLUMN = 25;
    std::string text = R"(Usage: flick [OPTIONS]
Plays the table-football game in a window, or with --headless without one. A window without --mode
opens the start menu; settings chosen there are kept in $XDG_CONFIG_HOME/flick/settings.json, and the
options below override them for one run.
)";
    // Null until the first row, which makes that row print its heading.
    const char* group = nullptr;
    for (const OptionRow& row : optionTable()) {
        if (!group || std::strcmp(group, row.group) != 0) {
            group = row.group;
            // Only the Game heading gets an empty line before it, to set the list off from the
            // introduction; the other headings follow directly on the rows above them.
            if (std::strcmp(group, GAME) == 0) text += "\n";
            text += std::string(group) + "\n";
        }
        std::string line = std::string("  ") + row.name;
        if (*row.argument) line += std::string(" ") + row.argument;
        // Up to 23 characters are padded to the column, which leaves at least two spaces; a longer
        // line gets three and pushes its help to the right. "  --drill N" has 11 characters and so
        // gets 14 spaces.
        line += line.size() + 1 <= HELP_COLUMN - 1 ? std::string(HELP_COLUMN - line.size(), ' ')
                                                   : std::string(3, ' ');
        text += line + row.help.front() + "\n";
        for (size_t i = 1; i < row.help.size(); ++i)
            text += std::string(HELP_COLUMN, ' ') + row.help[i] + "\n";
    }
    return text;
}

// Works from left to right, past the program's own name in argv[0], and stops at the first error.
// What was applied before the error stays in `options`, so after false the caller should not use
// them.
bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
    ParseState state;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        // Kept apart from `value` because "--menu=" carries a value that is empty, and a switch
        // must still refuse it.
        bool inlineValue = false;
        // The first equals sign divides, so the value may hold more of them: "--names=a=b,c" gives
        // the value "a=b,c".
        const size_t eq = arg.find('=');
        // An argument that does not begin with two dashes is left whole. No row has such a name,
        // so it ends as an unknown option.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        const OptionRow* row = findOption(arg);
        if (!row) return fail(error, "unknown option '" + arg + "'");
        if (*row->argument) {
            if (!inlineValue) {
                if (i + 1 >= argc) return fail(error, "option " + arg + " needs a value");
                // The next argument is taken whatever it looks like: "--record --mute" records to
                // a file named "--mute". Moving i on keeps the value from being read as an option
                // in the next round.
                value = argv[++i];
            }
        } else if (inlineValue) {
            return fail(error, "option " + arg + " takes no value");
        }
        // The row's function sees an empty value for a switch and ignores it. When an option is
        // repeated its function runs again, so "--seed 1 --seed 2" leaves 2.
        if (!row->apply(value, options, state, error)) return false;
    }
    // Help and version need no sensible combination, so "--help --verify" succeeds. Each single
    // value has been checked by now, though, and "--help --seed x" still fails in the loop.
    if (options.help || options.version) return true;
    return checkTogether(options, state, error);
}

// Level 2 gives "Computer (level 2)", or the same in Portuguese. The level is not checked here;
// the options let through 1 to 3.
std::string computerName(int level, bool portuguese) {
    return (portuguese ? "Computador (nível " : "Computer (level ") + std::to_string(level) + ")";
}

// Most options are copied only when given, so the defaults of a new GameSettings stand for the
// rest. The order below matters for names and pictures, where later steps overwrite earlier ones.
GameSettings settingsFromOptions(const Options& options) {
    GameSettings settings;
    settings.gameMode = options.gameMode;
    if (options.drill) settings.trainingId = *options.drill;
    settings.isHome = !options.away;
    if (options.periodSeconds) settings.periodSeconds = *options.periodSeconds;
    if (options.theme) settings.theme = *options.theme;
    if (options.teams) settings.teams = {options.teams->first, options.teams->second};
    if (options.uniforms) settings.uniforms = {options.uniforms->first, options.uniforms->second};
    // Without --names the players keep the host's default profile names, in the host's language.
    if (options.language == engine::LanguageType::PORTUGUESE) settings.names = {"Jogador 1", "Jogador 2"};
    // Comes after the Portuguese defaults, so that given names replace them.
    if (options.names) settings.names = {options.names->first, options.names->second};
    if (options.pictures) settings.pictures = {options.pictures->first, options.pictures->second};
    // A side the computer plays carries its name and picture, whatever a person's profile says.
    const bool pt = options.language == engine::LanguageType::PORTUGUESE;
    // Team numbers start at 1 and the arrays at 0, so team 1 is side 0. It must run after the
    // names and pictures are filled in, since it overwrites both.
    auto computer = [&](int team, int level) {
        const size_t side = team == 1 ? 0 : 1;
        settings.names[side] = computerName(level, pt);
        settings.pictures[side] = Resources::HUD_COMPUTER_PICTURE;
    };
    if (options.gameMode == GAME_MODE_PASS_AND_PLAY && options.cpuLevel) {
        computer(options.cpuTeam, *options.cpuLevel);
        // The second level goes to the team the first did not take. With "--cpu 3 --cpu-team 1
        // --cpu2 2" in English, side 0 is named "Computer (level 3)" and side 1 "Computer (level
        // 2)".
        if (options.cpu2Level) computer(options.cpuTeam == 1 ? 2 : 1, *options.cpu2Level);
    }
    settings.isServer = options.servesMatch();
    return settings;
}
