// flick: the desktop host of the game. See --help.
#include <iostream>
#include <memory>

#include "autoplay/Autoplay.h"
#include "autoplay/ComputerOpponent.h"
#include "config/GameProperties.h"
#include "online/OnlineStart.h"
#include "play/DesktopGame.h"
#include "run/Options.h"
#include "run/Runner.h"
#include "shell/Shell.h"
#include "store/Achievements.h"
#include "store/SettingsStore.h"

int main(int argc, char** argv) {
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
    if (options.achievements) {
        if (Achievements::defaultPath().empty()) {
            std::cerr << "flick: no data directory for the medals: set XDG_DATA_HOME or HOME\n";
            return 1;
        }
        Achievements store(Achievements::defaultPath());
        std::cout << Achievements::format(store.table());
        return 0;
    }
    if (options.drill && options.gameMode == GAME_MODE_TRAINING && (*options.drill < 0 || *options.drill > 4))
        std::cerr << "flick: warning: --drill " << *options.drill
                  << " names no drill (0 to 4); the game is given it as it is\n";
    if (options.version) {
        std::cout << versionText();
        return 0;
    }
    // The stored settings fill what the command line leaves open, for this run.
    SettingsStore store(SettingsStore::defaultPath());
    std::string warning;
    const StoredSettings stored = store.load(warning);
    if (!warning.empty()) std::cerr << "flick: warning: " << warning << "\n";
    const Options given = options;
    applyStoredSettings(options, stored);
    // An autoplayed headless run lasts until the match is over (with a limit in case it never is).
    if ((options.autoplay || options.cpuLevel) && options.headless && !options.frames)
        options.frames = Autoplay::frameLimit(options);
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
    if (startsAtMenu(given)) game.shell = std::make_unique<Shell>(given, store, stored);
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
    // The computer opponent first, so that the autoplay leaves its team alone.
    std::unique_ptr<ComputerOpponent> computer;
    if (options.cpuLevel) {
        computer = std::make_unique<ComputerOpponent>(options, game);
        computer->install(runner);
    }
    std::unique_ptr<Autoplay> autoplay;
    if (options.autoplay) {
        autoplay = std::make_unique<Autoplay>(options, game);
        if (computer) autoplay->leaveTeam(options.cpuTeam);
        autoplay->install(runner);
    }
    int status = runner.run();
    // The trace's last lines reach the file only when it closes; a failure there fails the run too,
    // unless the runner already reported the trace's failure.
    if (!game.finish(error) && status == 0) {
        std::cerr << "flick: " << error << "\n";
        status = 1;
    }
    return status;
}
