#include "play/ReplayMain.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

#include "desktop/HostScreens.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/node/Director.h"
#include "engine/render/HeadlessBackend.h"
#include "play/DesktopGame.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayPlayback.h"
#include "replay/ReplayPlayer.h"
#include "replay/SoundTrack.h"
#include "replay/VideoWriter.h"
#include "run/Runner.h"
#include "shell/Shell.h"
#include "store/PictureFile.h"

namespace {

constexpr int FPS = engine::Director::FRAMES_PER_SECOND;

/// The options of a run that plays `replay`: the game as recorded, the platform options as given.
Options replayOptions(const Options& given, const Replay& replay) {
    Options options = given;
    // A video is drawn offscreen, whatever the window would have been.
    if (options.video) options.headless = true;
    options.size = replay.size;
    options.language = replay.language;
    options.seed = replay.seed;
    options.gameMode = replay.settings.gameMode;
    options.mode = replayModeName(replay.settings.gameMode);
    options.modeGiven = true;
    if (options.headless) options.frames = replay.end.frame + 1;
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
        if (picture.empty()) continue;
        const std::string problem = pictureFileProblem(picture);
        if (problem.empty()) continue;
        std::cerr << "flick: warning: the replay's player picture '" << picture << "' cannot be shown here ("
                  << problem << "); the default picture is shown\n";
        picture.clear();
    }
    Options options = replayOptions(given, replay);
    // The video's frames: from --from to --to (seconds, 30 frames each), within the replay.
    const int lastFrame = replay.end.frame;
    const int fromFrame = given.videoFrom ? int(*given.videoFrom * float(FPS) + 0.5f) : 0;
    const int toFrame =
        given.videoTo ? std::min(lastFrame + 1, int(*given.videoTo * float(FPS) + 0.5f)) : lastFrame + 1;
    if (options.video) {
        if (fromFrame > lastFrame) {
            std::cerr << "flick: option --from " << *given.videoFrom
                      << " lies beyond the replay, which lasts " << (lastFrame + 1) / double(FPS) << " s\n";
            return 2;
        }
        options.frames = toFrame;
        // Frames before the part are stepped undrawn; drawing starts a few frames early so that what
        // drawing keeps from frame to frame is ready.
        options.noDraw = fromFrame > 3;
    }
    Runner runner(options);
    DesktopGame game(options);
    game.drillsOpenWithDescription = replay.fromMenu;
    game.settingsOverride = replay.settings;
    if (!game.install(runner, error)) {
        std::cerr << "flick: " << error << "\n";
        return 1;
    }
    ReplayPlayback::Host host;
    host.hostMessage = [&game](int code, const std::string& text) { game.hostMessage(code, text); };
    host.reload = [&game] { game.reload(); };
    host.screens = [&game] { return game.screens(); };
    ReplayPlayback playback(replay, host);
    playback.verify = options.verify;
    playback.install(runner);
    // A quit the recorded player pressed ends the game replayed, not the program replaying it (which ends
    // with the replay's last frame).
    // A video's sound: what the game plays, heard at the frames it plays (none with --mute).
    std::unique_ptr<SoundTrack> sound;
    if (options.video && !options.mute) sound = std::make_unique<SoundTrack>(FPS);
    auto launch = runner.launch;
    runner.launch = [launch, &game, &replay, &sound](Runner& r, std::string& launchError) {
        if (!launch(r, launchError)) return false;
        if (sound) {
            engine::AudioEngine* audio = engine::AudioEngine::getInstance();
            audio->onPlay = [traced = audio->onPlay, &sound](const engine::AudioEngine::PlayRecord& record) {
                if (traced) traced(record);
                sound->played(record);
            };
        }
        HostScreens* screens = game.screens();
        if (!screens) return true;
        screens->endProgram = [] {};
        // A game from the menu had screens that lead back to it (a quit asked first, a menu button): the
        // same screens, whose way back ends the game replayed.
        if (replay.fromMenu) {
            screens->toMenu = [] {};
            screens->playAgain = [] {};
            // How to play shows over the game as it did, and takes the input made there again.
            screens->howToPlay = [&replay](std::function<void()> closed) {
                showHowToPlayOverlay(replay.settings, std::move(closed));
            };
        }
        return true;
    };
    // In a window: watched, with the player's controls; a difference is shown, not fatal.
    std::unique_ptr<ReplayPlayer> player;
    if (!options.headless) {
        playback.verify = true;
        playback.keepGoing = true;
        player = std::make_unique<ReplayPlayer>(replay, playback);
        player->restart = [&game, &replay] { game.restartReplay(replay); };
        player->leave = [] { engine::Director::getInstance()->end(); };
        player->note = [&game](const nlohmann::ordered_json& fields) { game.note(fields); };
        player->install(runner);
        game.replayState = [&player] { return player->describe(); };
    }
    if (options.dumpEvery) {
        const int every = *options.dumpEvery;
        runner.afterFrame.push_back([&game, every](Runner&, int frame) {
            if (frame % every == 0) game.dump();
        });
    }
    VideoWriter video;
    std::vector<float> samples;
    if (options.video) {
        playback.frameDone = [&](int frame) {
            if (frame == fromFrame - 3) engine::Director::getInstance()->setDrawingEnabled(true);
            // Sounds started before the part still ring into it.
            if (sound && frame < fromFrame) sound->skipFrame();
            if (frame < fromFrame || frame >= toFrame) return;
            auto* backend =
                dynamic_cast<engine::HeadlessBackend*>(engine::Director::getInstance()->getBackend());
            std::vector<uint8_t> pixels;
            int width = 0, height = 0;
            std::string videoError;
            if (!backend || !backend->readFrame(pixels, width, height)) {
                runner.fail("cannot read frame " + std::to_string(frame) + " for the video");
                return;
            }
            if (video.frames() == 0 &&
                !video.open(*options.video, width, height, FPS, videoError, sound ? SoundTrack::RATE : 0)) {
                runner.fail(videoError);
                return;
            }
            if (!video.addFrame(pixels.data(), videoError)) return runner.fail(videoError);
            if (!sound) return;
            samples.clear();
            sound->frame(samples);
            if (!video.addAudio(samples.data(), samples.size() / SoundTrack::CHANNELS, videoError))
                runner.fail(videoError);
        };
    }
    int status = runner.run();
    if (sound)
        for (const std::string& problem : sound->problems)
            std::cerr << "flick: warning: the video goes without the sound " << problem << "\n";
    if (options.video && status == 0) {
        std::string videoError;
        if (!video.close(videoError)) {
            std::cerr << "flick: " << videoError << "\n";
            status = 1;
        } else {
            const std::string codec = video.audioCodec();
            std::cout << "flick: wrote " << *options.video << ": " << video.frames() << " frames at " << FPS
                      << " fps (" << video.frames() / double(FPS) << " s), "
                      << (codec.empty()
                              ? std::string(options.mute ? "without sound (--mute)"
                                                         : "without sound (no sound encoder for it)")
                              : "with its sound (" + codec + ")")
                      << "\n";
        }
    }
    if (!game.finish(error) && status == 0) {
        std::cerr << "flick: " << error << "\n";
        status = 1;
    }
    if (!options.verify) return status;
    if (!playback.difference().empty()) {
        std::cerr << "flick: " << playback.difference() << "\n";
        return ReplayPlayback::EXIT_DIFFERS;
    }
    if (status != 0) return status;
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
