#include "run/Options.h"

#include "config/GameValues.h"
#include "config/Resources.h"
#include "store/GameSettings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace {

bool splitPair(const std::string& text, char separator, std::string& first, std::string& second) {
    size_t at = text.find(separator);
    if (at == std::string::npos || text.find(separator, at + 1) != std::string::npos) return false;
    first = text.substr(0, at);
    second = text.substr(at + 1);
    return !first.empty() && !second.empty();
}

// A picture file the game can open: it must be a regular readable file (a FIFO would block the program,
// a directory cannot be decoded). A relative path is made absolute, since the game looks up relative
// paths under its asset directory. Empty `problem` when it is fine.
std::string checkPictureFile(std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file";
    if (access(path.c_str(), R_OK) != 0) return std::strerror(errno);
    if (path[0] != '/') {
        char* cwd = getcwd(nullptr, 0);
        if (cwd) path = std::string(cwd) + "/" + path;
        std::free(cwd);
    }
    return {};
}

}  // namespace

bool parseInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (*begin == '+') ++begin;
    auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

bool parseUint64(const std::string& text, uint64_t& value) {
    if (text.empty() || text[0] == '-') return false;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool parseFloat(const std::string& text, float& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(d) || std::fabs(d) > 1e30)
        return false;
    value = float(d);
    return true;
}

std::string versionText() {
    return "flick 1.0\n";
}

bool startsAtMenu(const Options& options) {
    return options.menu ||
           (!options.headless && !options.modeGiven && !options.autoplay && !options.cpuLevel &&
            !options.listenPort && !options.connectHost && !options.drill);
}

std::string usageText() {
    return R"(Usage: flick [OPTIONS]
Plays the table-football game in a window, or with --headless without one. A window without --mode
opens the start menu; settings chosen there are kept in $XDG_CONFIG_HOME/flick/settings.json, and the
options below override them for one run.

Game:
  --menu                 start at the menu (also headless)
  --mode pass-and-play|training|bluetooth|quick   game mode (default pass-and-play, no menu)
  --drill N              training drill number, 0 to 4 (default 0)
  --away                 play the away side
  --period SECONDS       length of one period (more than 0)
  --theme N              field theme number
  --teams A,B            team (coat) numbers of the two sides
  --uniforms A,B         uniform numbers of the two sides
  --names A,B            player names of the two sides
  --pictures A,B         player picture files of the two sides
Connection (two programs over TCP; the listening side is the server and plays team 1):
  --listen [HOST:]PORT   wait for the peer on PORT (0: a free port); prints 'listening on HOST:PORT'
  --port-file F          with --listen: write the port listened on to F
  --connect HOST:PORT    join a listening peer (plays team 2), trying for up to 30 s
  --reconnect-grace S    how long a lost connection may take to come back before the match is lost
                         (default 30, kept in the settings; 0 to 3600)
  --wait S               headless, with --listen: how long to wait for the peer (default 120)
                         (--mode quick is the default with these; --mode bluetooth also runs over TCP)
Platform:
  --size WxH             window size in points (default 1280x720); the window can be resized
  --fullscreen           start in full screen (F11 or Alt+Enter toggle it)
  --lang en|pt           language (default: the stored one, else the desktop's locale)
  --seed N               fix the random seed (reproducible runs)
  --mute                 no sound (what is played is still recorded)
  --autoplay             the program plays both sides with touches, or the drill (headless: until the
                         match or the drill is over); in a connected match it plays this side's team only
  --cpu 1|2|3            a computer opponent at that level plays team 2 (pass-and-play)
  --cpu-team 1|2         the team the computer opponent plays (default 2)
  --cpu2 1|2|3           the other team is played by the computer too, at that level
  --assets DIR           asset directory (default: $FLICK_ASSETS, else the installed or the build's assets)
Headless only:
  --headless             run without a window: fixed 1/30 s frames, software drawing
  --frames N             frames to run (default: up to the script's last frame, else 1)
  --no-draw              step frames without drawing them (screenshots still draw their frame)
  --plain-drawing        draw without the drawing caches (slower; the reference they are checked against)
  --script FILE          input script, one event a line: FRAME EVENT ARGS ('#' starts a comment)
                         events: down X Y | move X Y | up X Y | cancel | type TEXT |
                                 key back|backspace|enter|up|down|left|right |
                                 host CODE [TEXT] | reload | dump | memory |
                                 screenshot FILE | quit   (X, Y in points from the bottom-left)
  --screenshot FILE      write the last frame as PNG
  --trace FILE|-         write the trace (one JSON object a line) to FILE or standard output
                         (in a window too)
  --dump-every N         write a dump to the trace every N frames (needs --trace; in a window too)
  --achievements         print the training medals kept (drill x theme) and exit
  --help                 show this text
  --version              show the program's version
)";
}

bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
    using Handler = std::function<bool(const std::string& value)>;
    struct Option {
        bool takesValue;
        Handler handle;
    };
    bool modeGiven = false;
    auto fail = [&](const std::string& message) {
        error = message;
        return false;
    };
    auto positiveInt = [&](const std::string& name, const std::string& text, int min, int max, int& out) {
        int value = 0;
        if (!parseInt(text, value) || value < min || value > max)
            return fail("option " + name + " needs a whole number from " + std::to_string(min) + " to " +
                        std::to_string(max) + ", not '" + text + "'");
        out = value;
        return true;
    };
    // Two numbers A,B each from 0 to count - 1 (the pictures the asset catalogue holds).
    auto intPair = [&](const std::string& name, const std::string& text, int count,
                       std::optional<std::pair<int, int>>& out) {
        std::string a, b;
        int x = 0, y = 0;
        if (!splitPair(text, ',', a, b) || !parseInt(a, x) || !parseInt(b, y) || x < 0 || y < 0 ||
            x >= count || y >= count)
            return fail("option " + name + " needs two numbers from 0 to " + std::to_string(count - 1) +
                        ", not '" + text + "'");
        out = std::make_pair(x, y);
        return true;
    };
    auto textPair = [&](const std::string& name, const std::string& text,
                        std::optional<std::pair<std::string, std::string>>& out) {
        std::string a, b;
        if (!splitPair(text, ',', a, b))
            return fail("option " + name + " needs two values A,B, not '" + text + "'");
        if (name == "--names" && (!isValidUtf8(a) || !isValidUtf8(b)))
            return fail("option --names needs UTF-8 text, and '" + text + "' is not");
        if (name == "--pictures") {
            for (std::string* path : {&a, &b}) {
                const std::string shown = *path;
                const std::string problem = checkPictureFile(*path);
                if (!problem.empty())
                    return fail("option --pictures needs two readable picture files A,B; '" + shown +
                                "': " + problem);
            }
        }
        out = std::make_pair(a, b);
        return true;
    };

    bool cpuTeamGiven = false;
    std::map<std::string, Option> table = {
        {"--help", {false, [&](const std::string&) { return options.help = true; }}},
        {"--achievements", {false, [&](const std::string&) { return options.achievements = true; }}},
        {"--version", {false, [&](const std::string&) { return options.version = true; }}},
        {"--menu", {false, [&](const std::string&) { return options.menu = true; }}},
        {"--fullscreen", {false, [&](const std::string&) { return options.fullscreen = true; }}},
        {"--headless", {false, [&](const std::string&) { return options.headless = true; }}},
        {"--no-draw", {false, [&](const std::string&) { return options.noDraw = true; }}},
        {"--plain-drawing", {false, [&](const std::string&) { return options.plainDrawing = true; }}},
        {"--away", {false, [&](const std::string&) { return options.away = true; }}},
        {"--mute", {false, [&](const std::string&) { return options.mute = true; }}},
        {"--autoplay", {false, [&](const std::string&) { return options.autoplay = true; }}},
        {"--cpu",
         {true,
          [&](const std::string& v) {
              int n = 0;
              if (!positiveInt("--cpu", v, 1, 3, n)) return false;
              options.cpuLevel = n;
              return true;
          }}},
        {"--cpu-team",
         {true,
          [&](const std::string& v) {
              cpuTeamGiven = true;
              return positiveInt("--cpu-team", v, 1, 2, options.cpuTeam);
          }}},
        {"--cpu2",
         {true,
          [&](const std::string& v) {
              int n = 0;
              if (!positiveInt("--cpu2", v, 1, 3, n)) return false;
              options.cpu2Level = n;
              return true;
          }}},
        {"--dump-every",
         {true,
          [&](const std::string& v) {
              int n = 0;
              if (!positiveInt("--dump-every", v, 1, 100000000, n)) return false;
              options.dumpEvery = n;
              return true;
          }}},
        {"--mode",
         {true,
          [&](const std::string& v) {
              static const std::map<std::string, int> modes = {
                  {"pass-and-play", 3}, {"training", 2}, {"bluetooth", 4}, {"quick", 0}};
              auto it = modes.find(v);
              if (it == modes.end())
                  return fail("option --mode needs pass-and-play, training, bluetooth or quick, not '" + v +
                              "'");
              options.mode = v;
              options.gameMode = it->second;
              modeGiven = true;
              options.modeGiven = true;
              return true;
          }}},
        {"--drill",
         {true,
          [&](const std::string& v) {
              int n = 0;
              if (!positiveInt("--drill", v, -1, 1000, n)) return false;
              options.drill = n;
              return true;
          }}},
        {"--period",
         {true,
          [&](const std::string& v) {
              int n = 0;
              if (!positiveInt("--period", v, GameValues::MIN_PERIOD_SECONDS, GameValues::MAX_PERIOD_SECONDS,
                               n))
                  return false;
              options.periodSeconds = n;
              return true;
          }}},
        {"--theme",
         {true,
          [&](const std::string& v) {
              int n = 0;
              if (!positiveInt("--theme", v, 0, Resources::THEME_COUNT - 1, n)) return false;
              options.theme = n;
              return true;
          }}},
        {"--teams",
         {true,
          [&](const std::string& v) {
              return intPair("--teams", v, Resources::TEAM_PICTURE_COUNT, options.teams);
          }}},
        {"--uniforms",
         {true,
          [&](const std::string& v) {
              return intPair("--uniforms", v, Resources::TEAM_PICTURE_COUNT, options.uniforms);
          }}},
        {"--names", {true, [&](const std::string& v) { return textPair("--names", v, options.names); }}},
        {"--pictures",
         {true, [&](const std::string& v) { return textPair("--pictures", v, options.pictures); }}},
        {"--listen",
         {true,
          [&](const std::string& v) {
              // PORT, or HOST:PORT to listen on one address only.
              const size_t colon = v.rfind(':');
              int port = 0;
              const std::string portText = colon == std::string::npos ? v : v.substr(colon + 1);
              if (colon == 0 || !parseInt(portText, port) || port < 0 || port > 65535)
                  return fail("option --listen needs [HOST:]PORT with a port from 0 to 65535, not '" + v +
                              "'");
              if (colon != std::string::npos) options.listenHost = v.substr(0, colon);
              options.listenPort = port;
              return true;
          }}},
        {"--port-file",
         {true,
          [&](const std::string& v) {
              if (v.empty()) return fail("option --port-file needs a file");
              options.portFile = v;
              return true;
          }}},
        {"--connect",
         {true,
          [&](const std::string& v) {
              size_t colon = v.rfind(':');
              int port = 0;
              if (colon == std::string::npos || colon == 0 || !parseInt(v.substr(colon + 1), port) ||
                  port < 1 || port > 65535)
                  return fail("option --connect needs HOST:PORT with a port from 1 to 65535, not '" + v +
                              "'");
              options.connectHost = v.substr(0, colon);
              options.connectPort = port;
              return true;
          }}},
        {"--reconnect-grace",
         {true,
          [&](const std::string& v) {
              int n = 0;
              if (!positiveInt("--reconnect-grace", v, 0, 3600, n)) return false;
              options.reconnectGraceSeconds = n;
              return true;
          }}},
        {"--wait",
         {true,
          [&](const std::string& v) {
              int n = 0;
              if (!positiveInt("--wait", v, 1, 24 * 3600, n)) return false;
              options.waitSeconds = n;
              return true;
          }}},
        {"--size",
         {true,
          [&](const std::string& v) {
              std::string w, h;
              int width = 0, height = 0;
              if (!splitPair(v, 'x', w, h) || !parseInt(w, width) || !parseInt(h, height) || width < 16 ||
                  height < 16 || width > 8192 || height > 8192)
                  return fail("option --size needs WxH with each side from 16 to 8192, not '" + v + "'");
              options.size = engine::Size(float(width), float(height));
              return true;
          }}},
        {"--lang",
         {true,
          [&](const std::string& v) {
              if (v == "en") {
                  options.language = engine::LanguageType::ENGLISH;
              } else if (v == "pt") {
                  options.language = engine::LanguageType::PORTUGUESE;
              } else {
                  return fail("option --lang needs en or pt, not '" + v + "'");
              }
              options.languageGiven = true;
              return true;
          }}},
        {"--seed",
         {true,
          [&](const std::string& v) {
              uint64_t seed = 0;
              if (!parseUint64(v, seed))
                  return fail("option --seed needs a whole number of 0 or more, not '" + v + "'");
              options.seed = seed;
              return true;
          }}},
        {"--assets",
         {true,
          [&](const std::string& v) {
              if (v.empty()) return fail("option --assets needs a directory");
              options.assets = v;
              return true;
          }}},
        {"--frames",
         {true,
          [&](const std::string& v) {
              int n = 0;
              if (!positiveInt("--frames", v, 0, 100000000, n)) return false;
              options.frames = n;
              return true;
          }}},
        {"--script",
         {true,
          [&](const std::string& v) {
              if (v.empty()) return fail("option --script needs a file");
              options.script = v;
              return true;
          }}},
        {"--screenshot",
         {true,
          [&](const std::string& v) {
              if (v.empty()) return fail("option --screenshot needs a file");
              options.screenshot = v;
              return true;
          }}},
        {"--trace",
         {true,
          [&](const std::string& v) {
              if (v.empty()) return fail("option --trace needs a file or -");
              options.trace = v;
              return true;
          }}},
    };

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        auto it = table.find(arg);
        if (it == table.end()) return fail("unknown option '" + arg + "'");
        if (it->second.takesValue) {
            if (!inlineValue) {
                if (i + 1 >= argc) return fail("option " + arg + " needs a value");
                value = argv[++i];
            }
        } else if (inlineValue) {
            return fail("option " + arg + " takes no value");
        }
        if (!it->second.handle(value)) return false;
    }
    if (options.help || options.version) return true;

    if (!options.headless) {
        for (auto [set, name] : {std::make_pair(options.frames.has_value(), "--frames"),
                                 std::make_pair(options.script.has_value(), "--script"),
                                 std::make_pair(options.screenshot.has_value(), "--screenshot"),
                                 std::make_pair(options.noDraw, "--no-draw"),
                                 std::make_pair(options.plainDrawing, "--plain-drawing")})
            if (set) return fail(std::string("option ") + name + " works only with --headless");
    }
    const bool linked = options.listenPort || options.connectHost;
    if (linked && !modeGiven) {
        options.mode = "quick";
        options.gameMode = 0;
    }
    if (linked && options.gameMode != 0 && options.gameMode != 4)
        return fail(std::string("option ") + (options.listenPort ? "--listen" : "--connect") +
                    " needs --mode quick or bluetooth, not --mode " + options.mode);
    if (options.menu && modeGiven)
        return fail("options --menu and --mode exclude each other: the menu chooses the mode");
    if (options.menu && linked) return fail("options --menu and --listen/--connect exclude each other");
    if (options.autoplay && options.menu) return fail("option --autoplay plays a match, not the menu");
    if (options.portFile && !options.listenPort) return fail("option --port-file needs --listen");
    if (options.waitSeconds && !options.listenPort) return fail("option --wait needs --listen");
    if (options.autoplay && options.gameMode != 3 && options.gameMode != 2 && !linked)
        return fail(
            "option --autoplay plays a pass-and-play match or a training drill, or this side of a connected "
            "one (with "
            "--listen or --connect), not --mode " +
            options.mode + " alone");
    if ((cpuTeamGiven || options.cpu2Level) && !options.cpuLevel)
        return fail(std::string("option ") + (options.cpu2Level ? "--cpu2" : "--cpu-team") +
                    " needs --cpu LEVEL");
    if (options.cpuLevel && options.gameMode != 3)
        return fail("option --cpu plays one side of a pass-and-play match, not --mode " + options.mode);
    if (options.cpu2Level && options.autoplay)
        return fail(
            "options --cpu2 and --autoplay exclude each other: the computer already plays both teams");
    if (options.dumpEvery && !options.trace)
        return fail("option --dump-every needs --trace to write the dumps to");
    if (options.listenPort && options.connectHost)
        return fail(
            "options --listen and --connect exclude each other: one side listens, the other connects");
    return true;
}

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
    if (options.names) settings.names = {options.names->first, options.names->second};
    if (options.pictures) settings.pictures = {options.pictures->first, options.pictures->second};
    settings.isServer = options.listenPort.has_value();
    return settings;
}
