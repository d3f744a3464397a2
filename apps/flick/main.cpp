// flick: the desktop host of the game. See --help.
#include <iostream>

#include "DesktopGame.h"
#include "Options.h"
#include "Runner.h"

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
    Runner runner(options);
    DesktopGame game(options);
    if (!game.install(runner, error)) {
        std::cerr << "flick: " << error << "\n";
        return 1;
    }
    return runner.run();
}
