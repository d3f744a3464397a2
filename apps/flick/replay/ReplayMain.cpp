/*
 * Plays one recorded game under the ordinary runner and turns the outcome into the exit status.
 * The replay is loaded first because its size, language, seed and mode go into the options from
 * which both runner and game are built. The playback is installed last, as it wraps the launch the
 * runner has by then. When verifying, a difference found on the way outranks the runner's own
 * status, and a run that stops short counts as a difference too.
 */
#include "replay/ReplayMain.h"

#include <cstdio>
#include <iostream>

#include "DesktopGame.h"
#include "Runner.h"
#include "Shell.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayPlayback.h"

namespace {

/// The options of a run that plays `replay`: the game as recorded, the platform options as given.
Options replayOptions(const Options& given, const Replay& replay) {
    Options options = given;
    options.size = replay.size;
    options.language = replay.language;
    options.seed = replay.seed;
    options.gameMode = replay.settings.gameMode;
    options.mode = replayModeName(replay.settings.gameMode);
    options.modeGiven = true;
    // Frames count from 0, so a recording whose last frame is 299 needs 300 frames.
    if (options.headless) options.frames = replay.end.frame + 1;
    // Verification compares bodies, score and state, not pictures, so the frames need no drawing.
    if (options.verify) options.noDraw = true;
    return options;
}

}  // namespace

int runReplay(const Options& given) {
    Replay replay;
    std::string error;
    if (!Replay::load(*given.replay, replay, error)) {
        std::cerr << "flick: " << error << "\n";
        return 2;
    }
    // A picture named in someone else's replay is shown only when it is a picture file here.
    for (std::string& picture : replay.settings.pictures) {
        if (picture.empty() || isPictureFile(picture)) continue;
        std::cerr << "flick: warning: the replay's player picture '" << picture
                  << "' is not a picture file here; the default picture is shown\n";
        picture.clear();
    }
    const Options options = replayOptions(given, replay);
    Runner runner(options);
    DesktopGame game(options);
    game.settingsOverride = replay.settings;
    if (!game.install(runner, error)) {
        std::cerr << "flick: " << error << "\n";
        return 1;
    }
    ReplayPlayback playback(replay, game);
    playback.verify = options.verify;
    playback.install(runner);
    int status = runner.run();
    // As the left operand, finish runs even after a failed run; its error is reported only when
    // the run itself succeeded, so an earlier failure keeps its status.
    if (!game.finish(error) && status == 0) {
        std::cerr << "flick: " << error << "\n";
        status = 1;
    }
    if (!options.verify) return status;
    // Tested before the status, because a difference also sets the runner's exit status and its
    // text would otherwise go unprinted.
    if (!playback.difference().empty()) {
        std::cerr << "flick: " << playback.difference() << "\n";
        return ReplayPlayback::EXIT_DIFFERS;
    }
    if (status != 0) return status;
    // Nothing differed, yet the run stopped short: with a last frame of 299, a game that quit
    // after 120 frames leaves frame() at 120 and finished() false.
    if (!playback.finished()) {
        std::cerr << "flick: the replay differs at frame " << playback.frame()
                  << ": the game ended there, the recording ran to frame " << replay.end.frame << "\n";
        return ReplayPlayback::EXIT_DIFFERS;
    }
    std::cout << "flick: the replay ends as recorded: " << replay.end.frame + 1 << " frames, score "
              << replay.end.leftScore << "-" << replay.end.rightScore << ", " << playback.checked()
              << " checksums matched\n";
    return 0;
}
