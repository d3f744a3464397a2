// flick: the desktop host of the game. See --help.
#include <cstdlib>
#include <iostream>
#include <memory>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "autoplay/Autoplay.h"
#include "autoplay/ComputerOpponent.h"
#include "desktop/TrainingScreens.h"
#include "engine/base/Log.h"
#include "engine/render/PictureCheckMemory.h"
#include "online/OnlineStart.h"
#include "play/DesktopGame.h"
#include "play/ReplayMain.h"
#include "replay/ReplayRecorder.h"
#include "run/Options.h"
#include "run/Runner.h"
#include "shell/Shell.h"
#include "store/Achievements.h"
#include "store/SettingsStore.h"

namespace {

// The file that remembers the pictures found sound, under the user's cache directory; empty without one.
std::string pictureMemoryPath() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/') return std::string(cache) + "/flick/checked-pictures";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/flick/checked-pictures";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Pixel buffers (pictures, layers, copies) are mapped apart and go back to the system when freed:
    // glibc's moving threshold would otherwise put them on the heap once one was freed, where the memory
    // of those made while starting (decoded pictures, layers for baking) stays with the program for good.
    // Setting the threshold also fixes the heap's trim threshold at its default, low enough that the
    // heap's top would be given back and taken again many times a frame: it is raised to match.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
    // The core's start-up debug line is for a phone's log, not the player's terminal.
    engine::setLeastLogPriority(engine::LogPriority::INFO);
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::cerr << "flick: " << error << "\nTry 'flick --help'.\n";
        return 2;
    }
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    if (options.version) {
        std::cout << versionText();
        return 0;
    }
    // What saves killed mid-way left behind is cleared on the next start.
    SettingsStore(SettingsStore::defaultPath()).removeStaleTemporaries();
    Achievements(Achievements::defaultPath()).removeStaleTemporaries();
    if (options.achievements) {
        if (Achievements::defaultPath().empty()) {
            std::cerr << "flick: no data directory for the medals: set XDG_DATA_HOME or HOME\n";
            return 1;
        }
        Achievements store(Achievements::defaultPath());
        // Named as the menu's training page names them, in the language of the stored settings.
        Options named = options;
        SettingsStore settings(SettingsStore::defaultPath());
        std::string ignored;
        applyStoredSettings(named, settings.load(ignored));
        std::cout << Achievements::format(
            store.table(), [&named](int drill) { return TrainingScreens::drillName(drill, named.language); });
        return 0;
    }
    if (options.replay) return runReplay(options);
    // The stored settings fill what the command line leaves open, for this run.
    SettingsStore store(SettingsStore::defaultPath());
    std::string warning;
    std::string keptAs;
    const StoredSettings stored = store.load(warning, &keptAs);
    if (!warning.empty()) std::cerr << "flick: warning: " << warning << "\n";
    // A window does not wait for the online service before it opens: its menu searches, showing how
    // the search goes, and the match starts from there once paired.
    OnlineView::Search searchInWindow = OnlineView::Search::NONE;
    std::string searchCode, searchServers;
    if (options.online && !options.headless && !options.autoplay && !options.cpuLevel) {
        searchInWindow = !options.friendCode            ? OnlineView::Search::QUICK
                         : *options.friendCode == "new" ? OnlineView::Search::NEW_CODE
                                                        : OnlineView::Search::JOIN_CODE;
        if (searchInWindow == OnlineView::Search::JOIN_CODE) searchCode = *options.friendCode;
        searchServers = *options.online;
        options.online.reset();
        options.friendCode.reset();
        options.mode = "pass-and-play";
        options.gameMode = GAME_MODE_PASS_AND_PLAY;
    }
    const Options given = options;
    applyStoredSettings(options, stored);
    // An autoplayed headless run lasts until the match is over (with a limit in case it never is).
    if ((options.autoplay || options.cpuLevel) && options.headless && !options.frames)
        options.frames = Autoplay::frameLimit(options);
    // Games played in a window are kept as replays; --record keeps any run's. A run's replay needs its
    // seed fixed from the start.
    const bool keepReplays = !options.headless;
    if ((options.record || keepReplays) && !options.seed) options.seed = ReplayRecorder::freshSeed();
    // Online: paired before the game starts, since which side this program plays comes from the lobby.
    online::StartOutcome online;
    if (options.online) {
        std::FILE* out = options.trace && *options.trace == "-" ? stderr : stdout;
        if (!online::startOnline(options, stored.online, out, online, error)) {
            std::cerr << "flick: " << error << "\n";
            return online::EXIT_ONLINE_FAILED;
        }
        if (stored.online.servers != *options.online) {
            // The servers are kept for the next time (the menu's online page uses them).
            StoredSettings keep = store.load(warning);
            keep.online.servers = *options.online;
            if (!store.save(keep, error))
                std::cerr << "flick: warning: the servers are not kept: " << error << "\n";
        }
    }
    Runner runner(options);
    DesktopGame game(options);
    if (online.link) game.useLink(std::move(online.link), online.where);
    if (searchInWindow != OnlineView::Search::NONE)
        game.searchAtStart(searchInWindow, searchCode, searchServers);
    if (startsAtMenu(given)) {
        game.shell = std::make_unique<Shell>(given, store, stored);
        // The player at the window hears of a damaged settings file too, not only the terminal.
        if (!keptAs.empty()) game.shell->settingsReset(keptAs);
    }
    if (options.record || keepReplays) {
        game.recorder = std::make_unique<ReplayRecorder>(options.record, keepReplays, options.size);
        game.recorder->perGame = game.shell != nullptr;
    }
    if (!game.install(runner, error)) {
        std::cerr << "flick: " << error << "\n";
        return 1;
    }
    if (options.dumpEvery) {
        const int every = *options.dumpEvery;
        runner.afterFrame.push_back([&game, every](Runner&, int frame) {
            if (frame % every == 0) game.dump();
        });
    }
    if (options.frameTimes) {
        runner.onWindowFrame = [&game](const Runner::WindowFrame& shown) { game.traceWindowFrame(shown); };
    }
    // The computer opponent first, so that the autoplay leaves its team alone.
    std::unique_ptr<ComputerOpponent> computer;
    if (options.cpuLevel || game.shell) {
        computer = std::make_unique<ComputerOpponent>(options, game);
        computer->install(runner);
    }
    // The menu chooses the computer opponent of each game it starts.
    if (game.shell) game.shell->computer = [&computer](int level) { computer->chooseOpponent(level); };
    std::unique_ptr<Autoplay> autoplay;
    if (options.autoplay) {
        autoplay = std::make_unique<Autoplay>(options, game);
        if (computer) autoplay->leaveTeam(options.cpuTeam);
        autoplay->install(runner);
    }
    // Pictures checked in an earlier run are not read again (the memory is only a shortcut: one that
    // cannot be written leaves this run as it is).
    engine::PictureCheckMemory::use(pictureMemoryPath(), versionText());
    int status = runner.run();
    std::string ignored;
    engine::PictureCheckMemory::save(ignored);
    // The trace's last lines reach the file only when it closes; a failure there fails the run too,
    // unless the runner already reported the trace's failure.
    if (!game.finish(error) && status == 0) {
        std::cerr << "flick: " << error << "\n";
        status = 1;
    }
    return status;
}
