/*
 * Turns a text script, one "FRAME EVENT ARGUMENTS" line per event, into a list of events ordered
 * by frame. Loading checks and reads the file, then hands the text to the parser, which finds each
 * event's name in one shared command table. The command found checks the arguments and stores in
 * the event a closure that will act on a ScriptTarget. Nothing acts on the target while parsing;
 * the runner calls the closures when their frames come. Touch limits depend on a shared window
 * size, so that size has to be set before a script is loaded.
 */
#include "run/Script.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/input/EventKeyboard.h"
#include "run/Options.h"
#include "run/ScriptTarget.h"
#include "store/GameSettings.h"

namespace {

// Shared by every Script. It is read while a touch line is parsed, so changing it later does not
// recheck events already parsed.
engine::Size scriptWindow{1280, 720};

// Length in bytes of the UTF-8 character starting at text[i] that is neither a control character (C0,
// DEL, C1) nor malformed; 0 when that byte must be escaped.
size_t printableCharacter(const std::string& text, size_t i) {
    // Where char is signed, bytes from 0x80 up would be negative and would pass the c < 0x80 test
    // below.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) return 1;
    if (c < 0x80) return 0;
    // The lead byte's high bits give the length: 0xC3 & 0xE0 is 0xC0, so 2 bytes. A stray
    // continuation byte such as 0x80 matches no pattern and gives 0.
    const size_t length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > text.size() || !isValidUtf8(text.substr(i, length))) return 0;
    // U+0080 to U+009F are control characters too.
    if (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) return 0;
    return length;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    // Text of blanks only must stop here, because substr throws when its start is npos.
    if (a == std::string::npos) return std::string();
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The count must match exactly, so "down 10 20 30" is refused just as "down 10" is.
bool needArgs(const ScriptEvent& e, size_t count, const std::string& usage, std::string& error) {
    if (e.args.size() == count) return true;
    error = "'" + e.name + "' needs " + usage;
    return false;
}

// down, move and up: two finite coordinates in points.
ScriptCommand touchCommand(void (ScriptTarget::*inject)(float, float)) {
    // One closure body serves all three touch events; e.name puts the right one into the messages.
    return [inject](ScriptEvent& e, std::string& error) {
        if (!needArgs(e, 2, "X Y", error)) return false;
        float x = 0, y = 0;
        if (!parseFloat(e.args[0], x) || !parseFloat(e.args[1], y)) {
            error = "'" + e.name + "' needs two numbers X Y, not " + Script::quote(e.rest);
            return false;
        }
        const engine::Size window = Script::windowSize();
        // The limits are inclusive and allow points outside the window: at 1280 by 720, X may run
        // from -12800 to 12800 and Y from -7200 to 7200.
        if (std::fabs(x) > 10 * window.width || std::fabs(y) > 10 * window.height) {
            char limits[96];
            std::snprintf(limits, sizeof limits, "X within +-%g and Y within +-%g points", 10 * window.width,
                          10 * window.height);
            error = "'" + e.name + "' needs " + limits + " (ten window sizes), not " + Script::quote(e.rest);
            return false;
        }
        // Captures the parsed numbers by value, since the event is moved into the list after this
        // returns and a reference to it or to x and y would dangle.
        e.apply = [inject, x, y](ScriptTarget& runner) { (runner.*inject)(x, y); };
        return true;
    };
}

// The result carries no information; it lets a static variable's initialiser make this call, which
// runs it once.
bool registerBuiltIns() {
    Script::registerCommand("down", touchCommand(&ScriptTarget::touchDown));
    Script::registerCommand("move", touchCommand(&ScriptTarget::touchMove));
    Script::registerCommand("up", touchCommand(&ScriptTarget::touchUp));
    Script::registerCommand("cancel", [](ScriptEvent& e, std::string& error) {
        if (!needArgs(e, 0, "no arguments", error)) return false;
        e.apply = [](ScriptTarget& runner) { runner.touchCancel(); };
        return true;
    });
    Script::registerCommand("key", [](ScriptEvent& e, std::string& error) {
        static const std::map<std::string, engine::KeyCode> keys = {{"back", engine::KeyCode::BACK},
                                                                    {"backspace", engine::KeyCode::BACKSPACE},
                                                                    {"enter", engine::KeyCode::ENTER},
                                                                    {"up", engine::KeyCode::UP_ARROW},
                                                                    {"down", engine::KeyCode::DOWN_ARROW},
                                                                    {"left", engine::KeyCode::LEFT_ARROW},
                                                                    {"right", engine::KeyCode::RIGHT_ARROW},
                                                                    {"home", engine::KeyCode::HOME},
                                                                    {"end", engine::KeyCode::END},
                                                                    {"delete", engine::KeyCode::DELETE},
                                                                    {"pageup", engine::KeyCode::PAGE_UP},
                                                                    {"pagedown", engine::KeyCode::PAGE_DOWN},
                                                                    {"space", engine::KeyCode::SPACE},
                                                                    {"tab", engine::KeyCode::TAB},
                                                                    {"k", engine::KeyCode::K}};
        // "key NAME down" and "key NAME up" hold a key over frames.
        const bool phased = e.args.size() == 2 && (e.args[1] == "down" || e.args[1] == "up");
        // A wrong word count or a bad second word also ends as keys.end(), so one message covers
        // every mistake. "key up" looks up the arrow key, while "key up down" presses that arrow
        // and holds it.
        auto it = e.args.size() == 1 || phased ? keys.find(e.args[0]) : keys.end();
        if (it == keys.end()) {
            error =
                "'key' needs back, backspace, enter, up, down, left, right, home, end, delete, pageup, "
                "pagedown, space, tab or k (then down or up to hold it), not " +
                Script::quote(e.rest);
            return false;
        }
        engine::KeyCode key = it->second;
        if (phased) {
            const bool pressed = e.args[1] == "down";
            e.apply = [key, pressed](ScriptTarget& runner) { runner.keyPhase(key, pressed); };
            return true;
        }
        e.apply = [key](ScriptTarget& runner) { runner.key(key); };
        return true;
    });
    Script::registerCommand("type", [](ScriptEvent& e, std::string& error) {
        if (e.rest.empty()) {
            error = "'type' needs the text to type";
            return false;
        }
        // Uses the rest of the line instead of the split words, so runs of spaces inside the text
        // survive.
        std::string text = e.rest;
        e.apply = [text](ScriptTarget& runner) { runner.type(text); };
        return true;
    });
    Script::registerCommand("screenshot", [](ScriptEvent& e, std::string& error) {
        if (e.rest.empty()) {
            error = "'screenshot' needs a file";
            return false;
        }
        // Taken from the rest of the line, so a path may contain spaces.
        std::string path = e.rest;
        e.apply = [path](ScriptTarget& runner) { runner.screenshot(path); };
        return true;
    });
    Script::registerCommand("quit", [](ScriptEvent& e, std::string& error) {
        if (!needArgs(e, 0, "no arguments", error)) return false;
        e.apply = [](ScriptTarget& runner) { runner.quit(); };
        return true;
    });
    return true;
}

}  // namespace

// A function-local static is built on first use, so registering from another file's static
// initialiser still finds a constructed table.
std::map<std::string, ScriptCommand>& Script::commands() {
    static std::map<std::string, ScriptCommand> table;
    return table;
}

// A name registered again replaces the earlier command.
void Script::registerCommand(const std::string& name, const ScriptCommand& command) {
    commands()[name] = command;
}

void Script::setWindowSize(const engine::Size& size) {
    scriptWindow = size;
}

engine::Size Script::windowSize() {
    return scriptWindow;
}

// The limit counts characters, with an escaped byte as one, so the result can be longer than 60
// bytes. Dots follow the closing quote only when text was left over: 61 letters show 60 and then
// the dots.
std::string Script::quote(const std::string& text) {
    constexpr size_t MAX_CHARACTERS = 60;
    std::string out = "'";
    size_t characters = 0;
    size_t i = 0;
    for (; i < text.size() && characters < MAX_CHARACTERS; ++characters) {
        const size_t length = printableCharacter(text, i);
        if (length > 0) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        // Consumes a single byte, so decoding resumes right after a bad one: 0xC3 followed by "("
        // gives \xC3 and then a plain "(".
        const auto c = static_cast<unsigned char>(text[i++]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    out += "'";
    if (i < text.size()) out += "...";
    return out;
}

bool Script::hasCommand(const std::string& name) {
    return commandsWithBuiltIns().count(name) != 0;
}

// Kept apart from commands() because registering the built-ins goes through commands(); if that
// path came back here, it would re-enter the initialisation of this static.
std::map<std::string, ScriptCommand>& Script::commandsWithBuiltIns() {
    static bool builtIns = registerBuiltIns();
    (void)builtIns;
    return commands();
}

bool Script::load(const std::string& path, std::string& error) {
    // Checked before opening: opening a FIFO would wait for a writer, a directory reads as empty.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        error = "cannot read script file '" + path + "': " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "cannot read script file '" + path +
                "': " + (S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read script file '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    // An empty file sets the fail state on this stream but leaves its text empty, which parses as
    // a script without events.
    text << in.rdbuf();
    return parse(text.str(), path, error);
}

// Stops at the first bad line. The events before it stay in the list, not yet sorted, so the list
// is meaningful only after a true result.
bool Script::parse(const std::string& text, const std::string& source, std::string& error) {
    events_.clear();
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        // Blank and comment lines count too, so the numbers in messages match the file.
        ++number;
        std::string line = raw;
        // A # starts a comment anywhere, even inside typed text: "5 type a#b" types only "a".
        size_t hash = line.find('#');
        if (hash != std::string::npos) line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) continue;
        auto where = [&] { return source + ":" + std::to_string(number) + ": "; };

        std::istringstream words(line);
        std::string frameText, name;
        words >> frameText >> name;
        ScriptEvent event;
        event.line = number;
        if (!parseInt(frameText, event.frame) || event.frame < 0) {
            error = where() + "the frame must be a whole number of 0 or more, not " + quote(frameText);
            return false;
        }
        if (name.empty()) {
            error = where() + "an event is missing after frame " + frameText;
            return false;
        }
        auto command = commandsWithBuiltIns().find(name);
        if (command == commandsWithBuiltIns().end()) {
            error = where() + "unknown event " + quote(name);
            return false;
        }
        // The name, rest and args must be filled before the command runs, since it reads them for
        // its checks and messages.
        event.name = name;
        // The line is trimmed, so the frame text sits at its start and the search begins just past
        // it. For "10 down 5 5" it starts at 2, finds the name at 3 and leaves "5 5" from 7 on.
        size_t afterName = line.find(name, frameText.size()) + name.size();
        event.rest = trim(line.substr(afterName));
        for (std::string word; words >> word;) event.args.push_back(word);
        std::string problem;
        if (!command->second(event, problem)) {
            error = where() + problem;
            return false;
        }
        events_.push_back(std::move(event));
    }
    // Lines may come in any frame order, but the runner walks the list once from the front. The
    // stable sort keeps script order within a frame, so a down written before an up on the same
    // frame stays first.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return true;
}

// Relies on the sorted order. With no events, -1 makes the runner's default length max(1, 0), one
// frame; a last event at frame 30 gives 31 frames, so that it is still applied.
int Script::lastFrame() const {
    return events_.empty() ? -1 : events_.back().frame;
}
