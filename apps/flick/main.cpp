// flick: the desktop host of the game. See --help.
#include <iostream>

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
    return runner.run();
}
