#pragma once
// The replays kept for the player: every game played in a window is written into
// $XDG_DATA_HOME/flick/replays/ (else ~/.local/share/flick/replays/), one file a game, named after the
// time it began; only the newest KEEP stay.
#include <string>
#include <vector>

#include "replay/ReplayFile.h"

namespace ReplayLibrary {

constexpr size_t KEEP = 50;
constexpr const char* EXTENSION = ".flickreplay";

/// The folder, or empty when neither XDG_DATA_HOME nor HOME is set.
std::string directory();
/// A new file name in the folder for a game begun at `started` ("YYYY-MM-DDTHH:MM:SSZ") in `mode`.
std::string newPath(const std::string& started, const std::string& mode);
/// Removes the oldest replays beyond KEEP.
void prune();

/// One replay as the Replays page lists it.
struct Entry {
    std::string path;
    std::string started;  ///< "YYYY-MM-DD HH:MM"
    std::string mode;
    std::string names;   ///< "A - B"
    std::string score;   ///< "2 - 1"
    std::string length;  ///< "M:SS"
    bool readable = false;
    std::string problem;  ///< why it cannot be played
};
/// The kept replays, newest first.
std::vector<Entry> list();

}  // namespace ReplayLibrary
