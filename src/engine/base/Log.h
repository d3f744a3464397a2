#pragma once
// The engine's log: one line per call, tagged, at a priority. On a phone it goes to the system log; on a
// desktop to standard error as "D/tag: text".
#include <string>

namespace engine {

enum class LogPriority { DEBUG, INFO, WARN, ERROR };

/// Writes `text` under `tag` at `priority`.
void logLine(LogPriority priority, const std::string& tag, const std::string& text);
/// Lines below `least` are not written (all are, by default). A desktop program keeps the debug lines
/// meant for a phone's log off its terminal.
void setLeastLogPriority(LogPriority least);

}  // namespace engine
