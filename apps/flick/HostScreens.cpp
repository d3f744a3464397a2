/*
 * Stands in for the host's screens in a window: the back key ends the director, and the other
 * calls print one line each, flushed so that it shows at once even through a pipe. In a headless
 * run every method returns without effect.
 */
#include "HostScreens.h"

#include <cstdio>

#include "engine/Director.h"

void HostScreens::backKey() {
    if (headless_) return;
    // No pause screen yet: the back key leaves the game.
    engine::Director::getInstance()->end();
}

void HostScreens::statistics(const std::array<int, 12>& v, bool running) {
    if (headless_) return;
    // The two sides' figures lie six apart, 1 to 4 and 7 to 10; entries 0, 5, 6 and 11 are not
    // printed.
    std::printf("statistics: goals %d-%d, touches %d-%d, kicks %d-%d, fouls %d-%d%s\n", v[1], v[7], v[2], v[8],
                v[3], v[9], v[4], v[10], running ? "" : " (match over)");
    std::fflush(stdout);
}

void HostScreens::description(int trainingId) {
    if (headless_) return;
    std::printf("training %d\n", trainingId);
    std::fflush(stdout);
}

void HostScreens::result(int, bool won) {
    if (headless_) return;
    std::printf("training %s\n", won ? "passed" : "failed");
    std::fflush(stdout);
}

void HostScreens::achievement(int trainingId, int medal, int theme) {
    if (headless_) return;
    std::printf("achievement: training %d, medal %d, theme %d\n", trainingId, medal, theme);
    std::fflush(stdout);
}
