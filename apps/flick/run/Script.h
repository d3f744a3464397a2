#pragma once
// Input scripts of headless runs: one event a line, "FRAME EVENT ARGS", applied before that frame's
// update in file order; '#' starts a comment; coordinates are points from the bottom-left, y up. Frames
// count from 0. Each event name maps to a registered command that checks its arguments when the script
// is read and acts when its frame comes; more commands (host, reload, dump ...) register themselves.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Types.h"

class ScriptTarget;

/// One parsed script line.
struct ScriptEvent {
    int line = 0;   ///< 1-based line number in the file
    int frame = 0;  ///< frame before whose update it applies
    std::string name;
    std::vector<std::string> args;  ///< the words after the event name
    std::string rest;               ///< everything after the event name, trimmed (for free text)
    std::function<void(ScriptTarget&)> apply;
};

/// A script command: checks `event.args` (or `event.rest`) and fills `event.apply`; on bad arguments it
/// returns false with `error` saying what is wrong.
using ScriptCommand = std::function<bool(ScriptEvent& event, std::string& error)>;

class Script {
  public:
    /// Adds (or replaces) the command for event `name`.
    static void registerCommand(const std::string& name, const ScriptCommand& command);
    static bool hasCommand(const std::string& name);

    /// Touch coordinates must lie within ten window sizes of the origin (a point beyond is refused with
    /// its line). The runner sets the window size before it loads a script.
    static void setWindowSize(const engine::Size& size);
    static engine::Size windowSize();

    /// Text from a script line as an error message shows it: in single quotes, control characters and
    /// bytes that are not UTF-8 escaped (\n, \xNN), cut after 60 characters with "...".
    static std::string quote(const std::string& text);

    /// Reads a script file. False with `error` ("FILE:LINE: what is wrong") when it is not a readable
    /// regular file or a line is bad.
    bool load(const std::string& path, std::string& error);
    /// Parses script text; `source` names it in errors.
    bool parse(const std::string& text, const std::string& source, std::string& error);

    /// Events in the order they apply (by frame, then file order).
    const std::vector<ScriptEvent>& events() const { return events_; }
    /// The last frame any event names, or -1 for an empty script.
    int lastFrame() const;

  private:
    static std::map<std::string, ScriptCommand>& commands();
    /// The table with the built-in commands registered (the first use registers them).
    static std::map<std::string, ScriptCommand>& commandsWithBuiltIns();
    std::vector<ScriptEvent> events_;
};
