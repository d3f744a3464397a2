/*
 * Names, lists and trims the replay files kept in a folder beside the achievements file. Pruning
 * and listing share one scan sorted by path: pruning deletes from its front, listing walks it from
 * the back. Nothing is cached between calls, so each scan reads the folder again.
 */
#include "replay/ReplayLibrary.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/node/Director.h"
#include "store/Achievements.h"

namespace fs = std::filesystem;

namespace ReplayLibrary {

namespace {

std::vector<fs::path> keptFiles() {
    std::vector<fs::path> files;
    const std::string dir = directory();
    std::error_code ec;
    // No known directory or a missing one gives an empty list, not an error.
    if (dir.empty() || !fs::is_directory(dir, ec)) return files;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string name = entry.path().filename().string();
        // The length test must come first: for a name shorter than the extension the subtraction
        // would wrap.
        if (name.size() > std::string(EXTENSION).size() && name[0] != '.' &&
            name.compare(name.size() - std::string(EXTENSION).size(), std::string::npos, EXTENSION) == 0)
            files.push_back(entry.path());
    }
    // Names begin with the time the game began, so that their order is the games' order.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::string directory() {
    const std::string achievements = Achievements::defaultPath();
    if (achievements.empty()) return "";
    return fs::path(achievements).parent_path().string() + "/replays";
}

// Only picks a free name; neither the file nor its folder is created here.
std::string newPath(const std::string& started, const std::string& mode) {
    std::string stamp;
    for (char c : started)
        if (c >= '0' && c <= '9') stamp += c;
    // "2026-12-31T04:16:26Z" leaves 14 digits and becomes "20261231-041626"; any other digit count
    // stays undivided.
    if (stamp.size() == 14) stamp.insert(8, "-");
    const std::string base = directory() + "/" + stamp + "-" + mode;
    std::string path = base + EXTENSION;
    std::error_code ec;
    // A taken name gets "-2", then "-3" and so on before the extension.
    for (int n = 2; fs::exists(path, ec); ++n) path = base + "-" + std::to_string(n) + EXTENSION;
    return path;
}

void prune() {
    std::vector<fs::path> files = keptFiles();
    std::error_code ec;
    // Adding KEEP to i, instead of subtracting it from the unsigned size, avoids wrapping when
    // fewer files exist.
    for (size_t i = 0; i + KEEP < files.size(); ++i) fs::remove(files[i], ec);
}

std::vector<Entry> list() {
    std::vector<Entry> entries;
    std::vector<fs::path> files = keptFiles();
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        Entry entry;
        entry.path = it->string();
        Replay replay;
        std::string error;
        // The whole file is parsed, and one that fails is still listed, under its file name and
        // with the error.
        entry.readable = Replay::load(entry.path, replay, error);
        if (!entry.readable) {
            entry.problem = error;
            entry.started = it->filename().string();
            entries.push_back(entry);
            continue;
        }
        // "2026-12-31T04:16:26Z" shown as "2026-12-31 04:16".
        entry.started = replay.started.size() >= 16
                            ? replay.started.substr(0, 10) + " " + replay.started.substr(11, 5)
                            : replay.started;
        entry.mode = replayModeName(replay.settings.gameMode);
        entry.names = replay.settings.gameMode == GAME_MODE_TRAINING
                          ? replay.settings.names[0]
                          : replay.settings.names[0] + " - " + replay.settings.names[1];
        entry.score = std::to_string(replay.end.leftScore) + " - " + std::to_string(replay.end.rightScore);
        // Frames count from 0, hence the + 1; part seconds are dropped, so 75.9 seconds shows as
        // "1:15".
        const int seconds = (replay.end.frame + 1) / engine::Director::FRAMES_PER_SECOND;
        char length[16];
        std::snprintf(length, sizeof length, "%d:%02d", seconds / 60, seconds % 60);
        entry.length = length;
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace ReplayLibrary
