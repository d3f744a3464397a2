/*
 * Turns a script's text into events sorted by frame. Each line holds a frame, a command name and
 * arguments; the name is looked up in one table shared by the whole program, and the command found
 * there checks the arguments and leaves in the event a closure to be run later on a Runner. Bad
 * arguments are therefore reported while parsing, before any event is applied. The first bad line
 * stops the parse with a message giving source and line.
 */
#include "Script.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Options.h"
#include "Runner.h"
#include "engine/input/EventKeyboard.h"

namespace {

// Dropping \r matters because load reads in binary mode, which keeps the carriage returns of
// Windows line ends.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool needArgs(const ScriptEvent& e, size_t count, const std::string& usage, std::string& error) {
    if (e.args.size() == count) return true;
    error = "'" + e.name + "' needs " + usage;
    return false;
}

// down, move and up: two finite coordinates in points.
ScriptCommand touchCommand(void (Runner::*inject)(float, float)) {
    // The member pointer lets one function serve all three touch commands. The parsed numbers are
    // captured by value, so the closure needs nothing from the event later.
    return [inject](ScriptEvent& e, std::string& error) {
        if (!needArgs(e, 2, "X Y", error)) return false;
        float x = 0, y = 0;
        if (!parseFloat(e.args[0], x) || !parseFloat(e.args[1], y)) {
            error = "'" + e.name + "' needs two numbers X Y, not '" + e.rest + "'";
            return false;
        }
        e.apply = [inject, x, y](Runner& runner) { (runner.*inject)(x, y); };
        return true;
    };
}

bool registerBuiltIns() {
    Script::registerCommand("down", touchCommand(&Runner::touchDown));
    Script::registerCommand("move", touchCommand(&Runner::touchMove));
    Script::registerCommand("up", touchCommand(&Runner::touchUp));
    Script::registerCommand("cancel", [](ScriptEvent& e, std::string& error) {
        if (!needArgs(e, 0, "no arguments", error)) return false;
        e.apply = [](Runner& runner) { runner.touchCancel(); };
        return true;
    });
    Script::registerCommand("key", [](ScriptEvent& e, std::string& error) {
        if (e.args.size() != 1 || (e.args[0] != "back" && e.args[0] != "backspace")) {
            error = "'key' needs back or backspace, not '" + e.rest + "'";
            return false;
        }
        engine::KeyCode key = e.args[0] == "back" ? engine::KeyCode::BACK : engine::KeyCode::BACKSPACE;
        e.apply = [key](Runner& runner) { runner.key(key); };
        return true;
    });
    Script::registerCommand("screenshot", [](ScriptEvent& e, std::string& error) {
        // Uses the rest of the line instead of the split words, so a path may contain spaces,
        // though not a #, which starts a comment.
        if (e.rest.empty()) {
            error = "'screenshot' needs a file";
            return false;
        }
        std::string path = e.rest;
        e.apply = [path](Runner& runner) { runner.screenshot(path); };
        return true;
    });
    Script::registerCommand("quit", [](ScriptEvent& e, std::string& error) {
        if (!needArgs(e, 0, "no arguments", error)) return false;
        e.apply = [](Runner& runner) { runner.quit(); };
        return true;
    });
    return true;
}

}  // namespace

// A static inside the function is built on first use, so commands can be registered during static
// initialisation in any order.
std::map<std::string, ScriptCommand>& Script::commands() {
    static std::map<std::string, ScriptCommand> table;
    return table;
}

// A later registration replaces an earlier one of the same name. The built-ins enter at the first
// lookup, so they replace a namesake registered before it and give way to one registered after it.
void Script::registerCommand(const std::string& name, const ScriptCommand& command) { commands()[name] = command; }

bool Script::hasCommand(const std::string& name) { return commandsWithBuiltIns().count(name) != 0; }

std::map<std::string, ScriptCommand>& Script::commandsWithBuiltIns() {
    // Runs the registration once. It must reach the table through commands(), since calling this
    // function from within its own static's initialiser is undefined.
    static bool builtIns = registerBuiltIns();
    (void)builtIns;
    return commands();
}

bool Script::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read script file '" + path + "'";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path, error);
}

bool Script::parse(const std::string& text, const std::string& source, std::string& error) {
    // On failure the list keeps the events read before the bad line, still unsorted, so use it
    // only after a true result.
    events_.clear();
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        ++number;
        std::string line = raw;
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
            error = where() + "the frame must be a whole number of 0 or more, not '" + frameText + "'";
            return false;
        }
        if (name.empty()) {
            error = where() + "an event is missing after frame " + frameText;
            return false;
        }
        auto command = commandsWithBuiltIns().find(name);
        if (command == commandsWithBuiltIns().end()) {
            error = where() + "unknown event '" + name + "'";
            return false;
        }
        event.name = name;
        // The search starts past the frame's digits. For "10 down 5 7" it starts at 2, finds the
        // name at 3, and the rest after position 7 is "5 7".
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
    // The sort is stable, so events of the same frame keep their order in the script, such as a
    // down before its up.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return true;
}

// Relies on the sort in parse, which puts the highest frame last; -1 means no events.
int Script::lastFrame() const { return events_.empty() ? -1 : events_.back().frame; }
