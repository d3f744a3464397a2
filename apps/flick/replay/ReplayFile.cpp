/*
 * Writes a recorded game as lines of text and reads it back, refusing malformed input with a
 * message that names the line. The text has a version line, a header, the events in frame order
 * and an end line. Parsing needs the complete header before the first event, because touch
 * positions are checked against the window size in it. Texts inside events are escaped so that
 * each stays one word on one line. Loading limits the file's size before parsing, and saving
 * writes a temporary file that then takes the target's name.
 */
#include "replay/ReplayFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "config/Resources.h"
#include "engine/input/EventKeyboard.h"
#include "run/Options.h"

namespace {

constexpr const char* MAGIC = "flick-replay";
constexpr int MAX_FRAME = 100000000;  // about five weeks of frames
constexpr int MAX_TOUCH_ID = 15;
// Counts bytes, not characters, and limits the names and the pictures alike.
constexpr size_t MAX_NAME = 256;

using engine::KeyCode;

// These names are part of the file format: renaming or removing one makes replays that use it
// unreadable, since parseEvent refuses a key it cannot find here.
const std::map<std::string, KeyCode>& keyNames() {
    static const std::map<std::string, KeyCode> names = {
        {"back", KeyCode::BACK},   {"backspace", KeyCode::BACKSPACE}, {"enter", KeyCode::ENTER},
        {"space", KeyCode::SPACE}, {"left", KeyCode::LEFT_ARROW},     {"right", KeyCode::RIGHT_ARROW},
        {"up", KeyCode::UP_ARROW}, {"down", KeyCode::DOWN_ARROW},     {"tab", KeyCode::TAB},
        {"f11", KeyCode::F11},     {"other", KeyCode::OTHER},         {"none", KeyCode::NONE}};
    return names;
}

// Searches the table backwards, from code to name. A key that has no name is written as "other"
// and so reads back as KeyCode::OTHER, not as the key it was.
std::string keyName(int key) {
    for (const auto& [name, code] : keyNames())
        if (int(code) == key) return name;
    return "other";
}

const char* touchName(ReplayEvent::Kind kind) {
    switch (kind) {
        case ReplayEvent::Kind::DOWN:
            return "down";
        case ReplayEvent::Kind::MOVE:
            return "move";
        case ReplayEvent::Kind::UP:
            return "up";
        // Only the four touch kinds reach this function from format, so the default stands for
        // CANCEL.
        default:
            return "cancel";
    }
}

// A float written so that reading it gives back the same float.
std::string exactFloat(float value) {
    char text[32];
    // Nine significant digits are enough to tell two neighbouring floats apart: 0.1f is written as
    // 0.100000001 and reads back with the same bits. With fewer, a replayed touch could land
    // slightly elsewhere.
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

std::string hex64(uint64_t value) {
    char text[24];
    // Padded with zeros because parseHex64 takes exactly 16 digits: 255 becomes 00000000000000ff.
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// The codes parseEvent refuses in a peer event; a host event may carry them.
bool isControlCode(int code) {
    return code == 1 || code == 20 || (code >= 100 && code <= 103) || code == 120;
}

// Length of the valid UTF-8 character at text[i] (0 when the byte starts none).
size_t utf8Length(const std::string& text, size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) return 1;
    // The high bits of the first byte give the length: 0xC3 announces 2 bytes and 0xE2 announces
    // 3, while a stray continuation byte such as 0x80 matches no pattern and gives 0. A character
    // cut off by the end of the text gives 0 too, before isValidUtf8 looks at the bytes that
    // follow.
    const size_t length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > text.size() || !isValidUtf8(text.substr(i, length))) return 0;
    return length;
}

// Splits at spaces and takes a run of them as one, so an empty word never comes out. This is why
// an empty text needs a mark of its own in the file.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool parseHex64(const std::string& text, uint64_t& value) {
    // Sixteen digits of four bits fill the value exactly, so the shift below loses nothing.
    // Capital digits are refused, and a bad digit leaves value partly read.
    if (text.size() != 16) return false;
    value = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return false;
        value = value << 4 | uint64_t(digit);
    }
    return true;
}

// A text that must be one word even when empty: "-" stands for the empty text (and "\x2d" for "-").
std::string word(const std::string& text) {
    if (text.empty()) return "-";
    if (text == "-") return "\\x2d";
    return escapeReplayText(text);
}

bool readWord(const std::string& text, std::string& out) {
    // The bare dash has to be tested first, since unescaping would take it for a literal dash. A
    // text that really is a dash arrives as \x2d and goes through unescaping.
    if (text == "-") {
        out.clear();
        return true;
    }
    return unescapeReplayText(text, out);
}

// The settings record as one JSON object, and back with every field checked.
nlohmann::ordered_json settingsJson(const GameSettings& s) {
    // The names must match the known set in readSettings, which refuses extra and missing fields
    // alike. A new setting therefore goes into both places, and files written without it no longer
    // load.
    return {{"gameMode", s.gameMode}, {"trainingId", s.trainingId},
            {"isHome", s.isHome},     {"periodSeconds", s.periodSeconds},
            {"theme", s.theme},       {"teams", s.teams},
            {"uniforms", s.uniforms}, {"names", s.names},
            {"pictures", s.pictures}, {"isServer", s.isServer}};
}

bool readSettings(const std::string& text, GameSettings& s, std::string& error) {
    // With exceptions turned off, bad JSON comes back as a discarded value instead of a throw.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "the settings are not a JSON object";
        return false;
    }
    static const std::set<std::string> known = {"gameMode", "trainingId", "isHome",   "periodSeconds",
                                                "theme",    "teams",      "uniforms", "names",
                                                "pictures", "isServer"};
    for (const auto& [key, value] : j.items()) {
        (void)value;
        if (!known.count(key)) {
            error = "the settings have an unknown field '" + key + "'";
            return false;
        }
    }
    // After this check the lambdas below may index j by name: j is const, and looking up a missing
    // key in a const object is undefined behaviour.
    for (const std::string& key : known)
        if (!j.contains(key)) {
            error = "the settings have no '" + key + "'";
            return false;
        }
    // Compares in 64 bits before narrowing, so 4294967298 is refused instead of turning into 2. A
    // number written as 1.0 is refused too, because the JSON library reads it as floating point.
    auto number = [&](const char* key, int lo, int hi, int32_t& out) {
        const auto& v = j[key];
        if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi) {
            error = std::string("the settings' '") + key + "' must be a whole number from " +
                    std::to_string(lo) + " to " + std::to_string(hi);
            return false;
        }
        out = int32_t(v.get<int64_t>());
        return true;
    };
    auto flag = [&](const char* key, bool& out) {
        if (!j[key].is_boolean()) {
            error = std::string("the settings' '") + key + "' must be true or false";
            return false;
        }
        out = j[key].get<bool>();
        return true;
    };
    // Here count is one past the largest value allowed. Both numbers are checked before out is
    // assigned, so a failure leaves the pair as it was.
    auto numberPair = [&](const char* key, int count, std::array<int32_t, 2>& out) {
        const auto& v = j[key];
        if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer() ||
            v[0].get<int64_t>() < 0 || v[1].get<int64_t>() < 0 || v[0].get<int64_t>() >= count ||
            v[1].get<int64_t>() >= count) {
            error = std::string("the settings' '") + key + "' must be two numbers from 0 to " +
                    std::to_string(count - 1);
            return false;
        }
        out = {int32_t(v[0].get<int64_t>()), int32_t(v[1].get<int64_t>())};
        return true;
    };
    auto textPair = [&](const char* key, std::array<std::string, 2>& out) {
        const auto& v = j[key];
        if (!v.is_array() || v.size() != 2 || !v[0].is_string() || !v[1].is_string() ||
            v[0].get<std::string>().size() > MAX_NAME || v[1].get<std::string>().size() > MAX_NAME) {
            error = std::string("the settings' '") + key + "' must be two texts of at most " +
                    std::to_string(MAX_NAME) + " bytes";
            return false;
        }
        out = {v[0].get<std::string>(), v[1].get<std::string>()};
        return true;
    };
    if (!number("gameMode", 0, 4, s.gameMode)) return false;
    // The range check cannot leave out a value in its middle, so 1 is refused separately.
    if (s.gameMode == 1) {
        error = "the settings' 'gameMode' 1 names no game";
        return false;
    }
    // The chain stops at the first bad field, whose lambda has already set error. By then s may
    // hold the fields before it, so it is of use only after true.
    return number("trainingId", -1, 1000, s.trainingId) && flag("isHome", s.isHome) &&
           number("periodSeconds", 1, 24 * 3600, s.periodSeconds) &&
           number("theme", 0, Resources::THEME_COUNT - 1, s.theme) &&
           numberPair("teams", Resources::TEAM_PICTURE_COUNT, s.teams) &&
           numberPair("uniforms", Resources::TEAM_PICTURE_COUNT, s.uniforms) && textPair("names", s.names) &&
           textPair("pictures", s.pictures) && flag("isServer", s.isServer);
}

// Parses one event line ("FRAME [pre] NAME ARGS"); false with `error` saying what is wrong.
bool parseEvent(const std::string& line, const Replay& replay, ReplayEvent& e, bool& isEnd,
                std::string& error) {
    // Expects a fresh event: early is set to true here but never cleared, and fields that the line
    // does not mention keep their defaults.
    std::vector<std::string> w = words(line);
    if (w.empty()) {
        error = "an empty line";
        return false;
    }
    int frame = 0;
    if (!parseInt(w[0], frame) || frame < 0 || frame > MAX_FRAME) {
        error = "'" + w[0] + "' is not a frame number (0 to " + std::to_string(MAX_FRAME) + ")";
        return false;
    }
    e.frame = frame;
    // Index of the next unread word. In "120 pre down 0 100.5 200", word 1 sets early, word 2 is
    // the name, and args gets the three words after it. Without "pre" the name is word 1.
    size_t at = 1;
    if (at < w.size() && w[at] == "pre") {
        e.early = true;
        ++at;
    }
    if (at >= w.size()) {
        error = "frame " + w[0] + " has no event";
        return false;
    }
    const std::string name = w[at++];
    const std::vector<std::string> args(w.begin() + long(at), w.end());
    // Demands the exact number of arguments, so a surplus word is an error just as a missing one
    // is.
    auto need = [&](size_t count, const char* usage) {
        if (args.size() == count) return true;
        error = "'" + name + "' needs " + usage;
        return false;
    };
    isEnd = false;
    if (name == "down" || name == "move" || name == "up" || name == "cancel") {
        if (!need(3, "ID X Y")) return false;
        e.kind = name == "down"   ? ReplayEvent::Kind::DOWN
                 : name == "move" ? ReplayEvent::Kind::MOVE
                 : name == "up"   ? ReplayEvent::Kind::UP
                                  : ReplayEvent::Kind::CANCEL;
        if (!parseInt(args[0], e.id) || e.id < 0 || e.id > MAX_TOUCH_ID) {
            error = "'" + name + "' needs a touch number from 0 to " + std::to_string(MAX_TOUCH_ID) +
                    ", not '" + args[0] + "'";
            return false;
        }
        // Positions outside the window pass, up to ten times its size in either direction: with a
        // width of 960, X may run from -9600 to 9600. The size is the one the header gave.
        if (!parseFloat(args[1], e.x) || !parseFloat(args[2], e.y) ||
            std::fabs(e.x) > 10 * replay.size.width || std::fabs(e.y) > 10 * replay.size.height) {
            error = "'" + name + "' needs X Y within ten window sizes, not '" + args[1] + " " + args[2] + "'";
            return false;
        }
        return true;
    }
    if (name == "key") {
        if (!need(2, "a KEY and down or up")) return false;
        e.kind = ReplayEvent::Kind::KEY;
        const auto found = keyNames().find(args[0]);
        if (found == keyNames().end()) {
            error = "unknown key '" + args[0] + "'";
            return false;
        }
        e.key = int(found->second);
        if (args[1] != "down" && args[1] != "up") {
            error = "'key' needs down or up, not '" + args[1] + "'";
            return false;
        }
        e.pressed = args[1] == "down";
        return true;
    }
    // Touches and keys have returned by now. The host, peer, screen and reload branches below set
    // early themselves, so this has to come before them: a written "pre" is refused there, not
    // ignored. The sum and end lines cannot have it either.
    if (e.early && name != "key" && name != "text") {
        error = "'pre' goes only with a touch, a key or a text";
        return false;
    }
    if (name == "text") {
        e.kind = ReplayEvent::Kind::TEXT;
        if (!need(1, "one escaped TEXT")) return false;
        if (!readWord(args[0], e.text)) {
            error = "'text' has a bad escape";
            return false;
        }
        return true;
    }
    if (name == "host" || name == "peer") {
        e.kind = name == "host" ? ReplayEvent::Kind::HOST : ReplayEvent::Kind::PEER;
        e.early = true;
        if (args.empty() || !parseInt(args[0], e.code)) {
            error = "'" + name + "' needs a whole-number CODE and an optional TEXT";
            return false;
        }
        if (args.size() > 2) {
            error = "'" + name + "' has words after its TEXT (spaces in a text are escaped)";
            return false;
        }
        if (e.kind == ReplayEvent::Kind::PEER && isControlCode(e.code)) {
            error = "'peer' code " + args[0] + " is a control code, which only the host raises";
            return false;
        }
        // Uses plain unescaping, not readWord: an empty text is simply left off the line, so a
        // dash here means a dash.
        if (args.size() == 2 && !unescapeReplayText(args[1], e.text)) {
            error = "'" + name + "' has a bad escape in its text";
            return false;
        }
        return true;
    }
    if (name == "screen") {
        e.kind = ReplayEvent::Kind::SCREEN;
        e.early = true;
        if (args.empty() ||
            (args[0] != "notice" && args[0] != "dismiss" && args[0] != "press" && args[0] != "close")) {
            error = "'screen' needs notice TITLE SUBTITLE, dismiss, press BUTTON or close";
            return false;
        }
        e.text = args[0];
        // The count includes the action word itself: 3 for notice with its title and subtitle, 2
        // for press with its button, 1 for dismiss and close.
        const size_t count = args[0] == "notice" ? 3 : args[0] == "press" ? 2 : 1;
        if (args.size() != count) {
            error = "'screen " + args[0] + "' needs " +
                    (count == 3   ? "TITLE SUBTITLE"
                     : count == 2 ? "a BUTTON"
                                  : "no arguments");
            return false;
        }
        // The title or button goes into first and the subtitle into second. Testing count before
        // each read keeps args from being indexed past its end.
        if ((count > 1 && !readWord(args[1], e.first)) || (count > 2 && !readWord(args[2], e.second))) {
            error = "'screen' has a bad escape in its text";
            return false;
        }
        return true;
    }
    if (name == "reload") {
        e.kind = ReplayEvent::Kind::RELOAD;
        e.early = true;
        return need(0, "no arguments");
    }
    if (name == "sum") {
        e.kind = ReplayEvent::Kind::SUM;
        if (!need(1, "a 16-digit hexadecimal SUM")) return false;
        if (!parseHex64(args[0], e.sum)) {
            error = "'sum' needs 16 lowercase hexadecimal digits, not '" + args[0] + "'";
            return false;
        }
        return true;
    }
    if (name == "end") {
        if (!need(3, "LEFT RIGHT STATE")) return false;
        // The result goes into the replay's end record, and parse does not add this event to the
        // list. The frame already stored in e still lets parse check that the end does not come
        // before the last event.
        isEnd = true;
        Replay& r = const_cast<Replay&>(replay);
        r.end.frame = frame;
        if (!parseInt(args[0], r.end.leftScore) || !parseInt(args[1], r.end.rightScore) ||
            r.end.leftScore < 0 || r.end.rightScore < 0) {
            error = "'end' needs two scores, not '" + args[0] + " " + args[1] + "'";
            return false;
        }
        if (!parseHex64(args[2], r.end.state)) {
            error = "'end' needs a 16-digit hexadecimal STATE, not '" + args[2] + "'";
            return false;
        }
        return true;
    }
    error = "unknown event '" + name + "'";
    return false;
}

}  // namespace

std::string replayModeName(int gameMode) {
    switch (gameMode) {
        case GAME_MODE_TRAINING:
            return "training";
        case GAME_MODE_BLUETOOTH:
            return "bluetooth";
        case GAME_MODE_QUICK_GAME:
            return "quick";
        // Takes every mode without a case above, so a mode added later goes by this name until it
        // gets its own case.
        default:
            return "pass-and-play";
    }
}

// Makes a text printable without losing a byte. A backslash is doubled; a control byte, a byte
// outside valid UTF-8 and, unless spaces is set, a space become \xNN. So "a b" is written a\x20b,
// while an accented letter in valid UTF-8 stays as it is. Reading it back needs the same value of
// spaces.
std::string escapeReplayText(const std::string& text, bool spaces) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t length = utf8Length(text, i);
        if (c == '\\') {
            out += "\\\\";
            ++i;
        } else if (length == 0 || c < 0x20 || (c == 0x20 && !spaces) || c == 0x7f) {
            // Escapes a single byte and moves on by one, so after a broken sequence the next byte
            // is tried again as the start of a character.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

bool unescapeReplayText(const std::string& text, std::string& out, bool spaces) {
    // On failure out keeps the part read so far, so callers must go by the returned value.
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Refuses raw bytes that escapeReplayText would have escaped, which means a damaged or
        // hand-edited text is noticed here.
        if (c < 0x20 || (c == 0x20 && !spaces) || c == 0x7f) return false;
        if (c != '\\') {
            out += char(c);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
            continue;
        }
        // An escape takes four characters starting at the backslash, so the last of them, at i +
        // 3, must still lie inside the text. A text that ends in \x2 fails here.
        if (i + 3 >= text.size() || text[i + 1] != 'x') return false;
        int value = 0;
        for (size_t k = i + 2; k < i + 4; ++k) {
            const char h = text[k];
            const int digit = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
            if (digit < 0) return false;
            value = value * 16 + digit;
        }
        // The value may be any byte from 0 to 255, so the result need not be valid UTF-8. Three
        // characters are skipped below and the loop's own step skips the fourth.
        out += char(value);
        i += 3;
    }
    return true;
}

// For parse to accept the result, the events must be in frame order, end.frame must not lie before
// the last of them, and program and started must not be empty.
std::string Replay::format() const {
    std::string out;
    out += std::string(MAGIC) + " " + std::to_string(FORMAT_VERSION) + "\n";
    out += "program " + escapeReplayText(program, true) + "\n";
    out += "started " + escapeReplayText(started, true) + "\n";
    out += "seed " + std::to_string(seed) + "\n";
    out += "clock " + std::to_string(clockMillis) + "\n";
    out += "size " + std::to_string(int(size.width)) + " " + std::to_string(int(size.height)) + "\n";
    out += std::string("lang ") + (language == engine::LanguageType::PORTUGUESE ? "pt" : "en") + "\n";
    out += "every " + std::to_string(every) + "\n";
    out += std::string("from ") + (fromMenu ? "menu" : "command") + "\n";
    out += "settings " + settingsJson(settings).dump(-1, ' ', true) + "\n";
    for (const ReplayEvent& e : events) {
        out += std::to_string(e.frame);
        switch (e.kind) {
            case ReplayEvent::Kind::DOWN:
            case ReplayEvent::Kind::MOVE:
            case ReplayEvent::Kind::UP:
            case ReplayEvent::Kind::CANCEL:
                out += std::string(e.early ? " pre " : " ") + touchName(e.kind) + " " + std::to_string(e.id) +
                       " " + exactFloat(e.x) + " " + exactFloat(e.y);
                break;
            case ReplayEvent::Kind::KEY:
                out += std::string(e.early ? " pre" : "") + " key " + keyName(e.key) +
                       (e.pressed ? " down" : " up");
                break;
            case ReplayEvent::Kind::TEXT:
                out += std::string(e.early ? " pre" : "") + " text " + word(e.text);
                break;
            case ReplayEvent::Kind::HOST:
            case ReplayEvent::Kind::PEER:
                // No "pre" is written for host, peer, reload and screen events, even though early
                // is set when they are read: parseEvent implies it and refuses the word.
                out += std::string(e.kind == ReplayEvent::Kind::HOST ? " host " : " peer ") +
                       std::to_string(e.code);
                if (!e.text.empty()) out += " " + escapeReplayText(e.text);
                break;
            case ReplayEvent::Kind::RELOAD:
                out += " reload";
                break;
            case ReplayEvent::Kind::SCREEN:
                out += " screen " + e.text;
                // A title "Half time" without a subtitle gives "screen notice Half\x20time -",
                // where the dash keeps the empty subtitle's place.
                if (e.text == "notice") out += " " + word(e.first) + " " + word(e.second);
                if (e.text == "press") out += " " + word(e.first);
                break;
            case ReplayEvent::Kind::SUM:
                out += " sum " + hex64(e.sum);
                break;
        }
        out += "\n";
    }
    out += std::to_string(end.frame) + " end " + std::to_string(end.leftScore) + " " +
           std::to_string(end.rightScore) + " " + hex64(end.state) + "\n";
    return out;
}

bool Replay::parse(const std::string& text, const std::string& source, Replay& replay, std::string& error) {
    // Clears what an earlier parse left behind. The replay is then filled line by line, so after
    // false it holds part of a game and must not be played.
    replay = Replay();
    int lineNumber = 0;
    auto fail = [&](const std::string& what) {
        error = source + ":" + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    std::set<std::string> header;
    bool ended = false;
    bool inEvents = false;
    int lastFrame = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        ++lineNumber;
        const size_t newline = text.find('\n', pos);
        const size_t stop = newline == std::string::npos ? text.size() : newline;
        if (stop - pos > MAX_LINE)
            return fail("the line is longer than " + std::to_string(MAX_LINE) + " bytes");
        const std::string line = text.substr(pos, stop - pos);
        pos = stop + 1;
        // A cut line can still look right, such as "seed 12345" cut to "seed 123", so a missing
        // line end counts as truncation whatever the line holds.
        if (newline == std::string::npos) return fail("the file is truncated: its last line has no line end");
        // Comes before the byte check, so that a file of another kind is reported as no replay and
        // not by its first odd byte.
        if (lineNumber == 1 && line.rfind(std::string(MAGIC) + " ", 0) != 0)
            return fail("not a flick replay (it must begin with '" + std::string(MAGIC) + " " +
                        std::to_string(FORMAT_VERSION) + "')");
        // Only printable UTF-8 and spaces: anything else is a damaged file, named by its column.
        for (size_t i = 0; i < line.size();) {
            const auto c = static_cast<unsigned char>(line[i]);
            const size_t length = utf8Length(line, i);
            // This also refuses tabs and the carriage return of a Windows line end. Columns count
            // bytes from 1, not characters.
            if (length == 0 || c < 0x20 || c == 0x7f) {
                char what[64];
                std::snprintf(what, sizeof what, "unexpected byte 0x%02X at column %zu", c, i + 1);
                return fail(what);
            }
            i += length;
        }
        if (ended) return fail("nothing may follow the end line");
        if (lineNumber == 1) {
            const std::vector<std::string> w = words(line);
            if (w.size() != 2 || w[0] != MAGIC)
                return fail("not a flick replay (it must begin with '" + std::string(MAGIC) + " " +
                            std::to_string(FORMAT_VERSION) + "')");
            int version = 0;
            if (!parseInt(w[1], version) || version != FORMAT_VERSION)
                return fail("replay format version '" + w[1] +
                            "' is not read here: this program reads version " +
                            std::to_string(FORMAT_VERSION) + " only");
            continue;
        }
        if (line.empty()) return fail("an empty line");
        // The header lasts until the first line that begins with a digit, as an event line does
        // with its frame number. A header line after that goes to parseEvent, which refuses its
        // first word as a frame number.
        if (!inEvents && !(line[0] >= '0' && line[0] <= '9')) {
            const size_t space = line.find(' ');
            const std::string key = line.substr(0, space);
            // Only the first space separates, so the settings' JSON and texts with spaces in them
            // arrive whole.
            const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
            // The set catches a repeated key here and a missing one before the first event. The
            // order of the header lines does not matter.
            if (!header.insert(key).second) return fail("the header has '" + key + "' twice");
            if (key == "program" || key == "started") {
                std::string unescaped;
                if (value.empty() || !unescapeReplayText(value, unescaped, true))
                    return fail("'" + key + "' needs a text");
                (key == "program" ? replay.program : replay.started) = unescaped;
            } else if (key == "seed") {
                if (!parseUint64(value, replay.seed))
                    return fail("'seed' needs a whole number, not '" + value + "'");
            } else if (key == "clock") {
                int millis = 0;
                if (!parseInt(value, millis) || millis < 0)
                    return fail("'clock' needs a number of milliseconds, not '" + value + "'");
                replay.clockMillis = millis;
            } else if (key == "size") {
                const std::vector<std::string> w = words(value);
                int width = 0, height = 0;
                if (w.size() != 2 || !parseInt(w[0], width) || !parseInt(w[1], height) || width < 16 ||
                    height < 16 || width > 8192 || height > 8192)
                    return fail("'size' needs a width and a height from 16 to 8192, not '" + value + "'");
                replay.size = engine::Size(float(width), float(height));
            } else if (key == "lang") {
                if (value != "en" && value != "pt") return fail("'lang' needs en or pt, not '" + value + "'");
                replay.language =
                    value == "pt" ? engine::LanguageType::PORTUGUESE : engine::LanguageType::ENGLISH;
            } else if (key == "every") {
                if (!parseInt(value, replay.every) || replay.every < 1 || replay.every > 30 * 60)
                    return fail("'every' needs a number of frames from 1 to 1800, not '" + value + "'");
            } else if (key == "from") {
                if (value != "menu" && value != "command")
                    return fail("'from' needs menu or command, not '" + value + "'");
                replay.fromMenu = value == "menu";
            } else if (key == "settings") {
                std::string what;
                if (!readSettings(value, replay.settings, what)) return fail(what);
            } else {
                return fail("unknown header line '" + key + "'");
            }
            continue;
        }
        // Runs once, at the first event line. A file that stops inside its header never gets here
        // and is reported as truncated after the loop.
        if (!inEvents) {
            for (const char* key :
                 {"program", "started", "seed", "clock", "size", "lang", "every", "from", "settings"})
                if (!header.count(key)) return fail("the header has no '" + std::string(key) + "' line");
            inEvents = true;
        }
        ReplayEvent event;
        bool isEnd = false;
        std::string what;
        if (!parseEvent(line, replay, event, isEnd, what)) return fail(what);
        // Several events may share a frame and keep their order in the file; only a step back is
        // refused. The end line is checked as well, because parseEvent stores its frame too.
        if (event.frame < lastFrame)
            return fail("an event for frame " + std::to_string(event.frame) +
                        ", which is already past (the line " + "before is at frame " +
                        std::to_string(lastFrame) + ")");
        lastFrame = event.frame;
        if (isEnd) {
            ended = true;
            continue;
        }
        event.line = lineNumber;
        replay.events.push_back(std::move(event));
    }
    if (!ended) {
        lineNumber = std::max(lineNumber, 1);
        if (lineNumber == 1 && text.empty()) return fail("the file is empty");
        return fail("the file is truncated: it ends without its end line");
    }
    return true;
}

bool Replay::load(const std::string& path, Replay& replay, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = "cannot read replay '" + path + "': " + std::strerror(errno);
        return false;
    }
    // Refused before opening, since fopen on a named pipe would wait until a writer came along.
    if (!S_ISREG(info.st_mode)) {
        error = "cannot read replay '" + path + "': not a regular file";
        return false;
    }
    if (size_t(info.st_size) > MAX_FILE) {
        error = "cannot read replay '" + path + "': larger than " + std::to_string(MAX_FILE >> 20) + " MiB";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot read replay '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
        // The size from stat may be out of date by now, and some special files report 0, so the
        // limit is applied again while reading. The text never grows past MAX_FILE by more than
        // one buffer.
        if (text.size() > MAX_FILE) break;
    }
    // A return of 0 from fread means an error as well as the end of the file, and ferror tells
    // them apart only while the stream is still open.
    const bool bad = std::ferror(file) != 0;
    std::fclose(file);
    if (bad || text.size() > MAX_FILE) {
        error = "cannot read replay '" + path + "'";
        return false;
    }
    return parse(text, path, replay, error);
}

// Writes the whole text under a temporary name and renames it at the end, so a reader finds either
// the old file or the complete new one, and a failed save leaves the old one alone.
bool Replay::save(const std::string& path, std::string& error) const {
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    // An error here is not reported at once: if the directory is missing, mkstemp below fails and
    // supplies the message.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    const std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    // Lies in the target's own directory because rename cannot cross file systems. For games/a.rep
    // the template is games/.a.rep.XXXXXX; mkstemp fills in the X's in place, so temp names the
    // real file afterwards.
    std::string temp = dir + "/." + target.filename().string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write replay '" + path + "': " + std::strerror(errno);
        return false;
    }
    const std::string text = format();
    size_t done = 0;
    // A write may take only part of the text, so each round goes on from done. An interrupted call
    // that wrote nothing is tried again.
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        done += size_t(wrote);
    }
    // Kept now because the calls below may change errno before the message is built.
    const int writeErrno = errno;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an empty or cut file. The mode is then widened to 0644, since mkstemp creates the file for
    // its owner alone.
    const bool synced = done == text.size() && ::fsync(fd) == 0;
    ::fchmod(fd, 0644);
    ::close(fd);
    // The rename is not tried unless the whole text was written and synced. When either step
    // fails, the temporary file is removed.
    if (!synced || ::rename(temp.c_str(), path.c_str()) != 0) {
        error =
            "cannot write replay '" + path + "': " + std::strerror(done == text.size() ? errno : writeErrno);
        ::unlink(temp.c_str());
        return false;
    }
    // Syncing the directory makes the rename itself last through a crash. The new file is already
    // in place, so a failure from here on does not turn the save into an error.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}
