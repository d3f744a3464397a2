#include "run/Runner.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/cache/FileUtils.h"
#include "engine/node/Director.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/WindowBackend.h"
#include "run/EmptyScene.h"
#include "run/FramePacer.h"

using namespace engine;

namespace {

// The signal that asked the program to stop (SIGINT or SIGTERM), 0 while none has.
volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int signal) {
    stopSignal = signal;
}

// Interrupt and terminate end the run at the next frame instead of killing it mid-write: the trace is
// complete up to that frame and the window closes. Installed before the display opens, so that the
// display library keeps these handlers.
void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The exit status of a run stopped by a signal (128 + its number), reported on standard error.
int stoppedStatus(int frame) {
    const int signal = stopSignal;
    std::cerr << "flick: stopped by " << (signal == SIGINT ? "SIGINT" : "SIGTERM") << " at frame " << frame
              << "\n";
    return 128 + signal;
}

}  // namespace

Runner::Runner(const Options& options) : options_(options) {
    launch = [](Runner&, std::string& error) {
        Scene* scene = EmptyScene::create();
        if (!scene) {
            error = "the empty scene could not be built";
            return false;
        }
        Director::getInstance()->runWithScene(scene);
        return true;
    };
}

void Runner::fail(const std::string& message) {
    std::cerr << "flick: " << message << "\n";
    failed_ = true;
}

bool Runner::applyPlatformOptions(std::string& error) {
    if (options_.assets) {
        struct stat info {};
        if (::stat(options_.assets->c_str(), &info) != 0) {
            error = "asset directory '" + *options_.assets + "' " +
                    (errno == ENOENT ? std::string("does not exist")
                                     : std::string("cannot be read: ") + std::strerror(errno));
            return false;
        }
        if (!S_ISDIR(info.st_mode)) {
            error = "asset directory '" + *options_.assets + "' is not a directory";
            return false;
        }
        FileUtils::getInstance()->setAssetRoot(*options_.assets);
    }
    Director::getInstance()->setCurrentLanguage(options_.language);
    if (options_.seed) Random::setFixedSeed(*options_.seed);
    AudioEngine::getInstance()->setMuted(options_.mute);
    AudioEngine::getInstance()->onNoDevice = [](const std::string& reason) {
        std::cerr << "flick: no sound device (" << reason << "); playing without sound\n";
    };
    return true;
}

int Runner::run() {
    if (options_.script) {
        std::string error;
        Script::setWindowSize(options_.size);
        if (!script_.load(*options_.script, error)) {
            std::cerr << "flick: " << error << "\n";
            return 1;
        }
    }
    std::string error;
    if (!applyPlatformOptions(error)) {
        std::cerr << "flick: " << error << "\n";
        return 1;
    }
    catchStopSignals();
    int status = options_.headless ? runHeadless() : runWindow();
    for (auto& hook : closing) hook(*this);
    Director::destroyInstance();
    AudioEngine::destroyInstance();
    return status;
}

int Runner::runHeadless() {
    Director* director = Director::getInstance();
    // Before the backend: a run that does not draw makes none of the renderer's drawing textures.
    director->setDrawingEnabled(!options_.noDraw);
    // A run that does not draw makes its surface only if it comes to draw (a screenshot).
    if (!director->setBackend(std::make_unique<HeadlessBackend>(options_.size, options_.noDraw))) {
        std::cerr << "flick: " << director->getLastError() << "\n";
        return 1;
    }
    engine::Renderer::setShortcutsEnabled(!options_.plainDrawing);
    std::string error;
    if (!launch(*this, error)) {
        std::cerr << "flick: " << error << "\n";
        return 1;
    }
    int frames = options_.frames ? *options_.frames : std::max(1, script_.lastFrame() + 1);
    const std::vector<ScriptEvent>& events = script_.events();
    size_t next = 0;
    // Paced to real time, frame N starts N frame intervals after the first: the interval the director
    // steps the game's clock by.
    using Wall = std::chrono::steady_clock;
    const Wall::time_point start = Wall::now();
    auto dueAt = [&](int frame) {
        const std::chrono::duration<double> since(double(frame) * double(director->getAnimationInterval()));
        return start + std::chrono::duration_cast<Wall::duration>(since);
    };
    for (frame_ = 0; frame_ < frames && !quit_ && !failed_ && !stopSignal; ++frame_) {
        if (pacedToRealTime) std::this_thread::sleep_until(dueAt(frame_));
        while (next < events.size() && events[next].frame == frame_ && !quit_) events[next++].apply(*this);
        if (quit_) break;
        director->stepFrame();
        for (auto& hook : afterFrame) hook(*this, frame_);
        if (director->isEnded()) break;
    }
    if (stopSignal) return failed_ ? 1 : stoppedStatus(frame_);
    if (next < events.size() && !quit_ && !failed_) {
        if (director->isEnded())
            std::cerr << "flick: the game ended the program at frame " << frame_ << "; script line "
                      << events[next].line << " (frame " << events[next].frame
                      << ") and later were not applied\n";
        else
            std::cerr << "flick: warning: script line " << events[next].line << " (frame "
                      << events[next].frame << ") lies beyond the last frame " << frames - 1
                      << " and was not applied\n";
    }
    if (options_.screenshot && !failed_) screenshot(*options_.screenshot);
    return failed_ ? 1 : exitStatus_;
}

int Runner::runWindow() {
    Director* director = Director::getInstance();
    // Game time follows the frames, as in a headless run, so that a game played here replays exactly.
    director->setFixedFrameTime(true);
    if (!director->setBackend(std::make_unique<WindowBackend>(options_.size, "Flick", options_.fullscreen))) {
        const std::string& reason = director->getLastError();
        std::cerr << "flick: " << reason
                  << (reason.find("--headless") == std::string::npos ? " (try --headless)" : "") << "\n";
        return 1;
    }
    if (auto* window = dynamic_cast<WindowBackend*>(director->getBackend()))
        window->setIcon(FileUtils::getInstance()->fullPathForFilename("sprites/pieces/balls/ball.png"));
    std::string error;
    if (!launch(*this, error)) {
        std::cerr << "flick: " << error << "\n";
        // A program started from a desktop menu has no terminal to show the message.
        if (auto* window = dynamic_cast<WindowBackend*>(director->getBackend()))
            window->showError("Flick", error);
        return 1;
    }
    // One frame every animation interval on a fixed timetable, drawn only when its content changed; a
    // late frame is followed at once by the frames it missed (stepped, not drawn), and between frames
    // the program sleeps in the window system's event wait.
    director->setFixedSteps(true);
    director->setDrawsOnlyChangedFrames(true);
    auto* window = dynamic_cast<WindowBackend*>(director->getBackend());
    FramePacer pacer(std::chrono::duration_cast<FramePacer::Clock::duration>(
        std::chrono::duration<double>(director->getAnimationInterval())));
    pacer.start(FramePacer::Clock::now());
    auto running = [&] {
        return !director->isEnded() && !director->getBackend()->quitRequested() && !failed_ && !stopSignal;
    };
    frame_ = 0;
    std::optional<FramePacer::Clock::time_point> previousTurn;
    while (running()) {
        const int due = pacer.framesDue(FramePacer::Clock::now());
        if (due == 0) {
            const auto wait = pacer.nextDue() - FramePacer::Clock::now();
            if (window) window->waitForEvents(std::chrono::duration<double>(wait).count());
            std::this_thread::sleep_until(pacer.nextDue());
            continue;
        }
        const auto began = FramePacer::Clock::now();
        const auto dueAt = pacer.lastDue();
        const uint64_t drawnBefore = director->getDrawnFrames();
        int stepped = 0;
        for (int i = 0; i < due && running(); ++i, ++frame_, ++stepped) {
            if (i + 1 < due) {
                director->stepWithoutDrawing();
            } else {
                director->mainLoop();
            }
            for (auto& hook : afterFrame) hook(*this, frame_);
        }
        if (onWindowFrame && stepped > 0) {
            using ms = std::chrono::duration<double, std::milli>;
            WindowFrame shown;
            shown.frame = frame_ - 1;
            shown.steps = stepped;
            shown.drawn = director->getDrawnFrames() != drawnBefore;
            shown.sincePreviousMs = previousTurn ? ms(began - *previousTurn).count() : 0.0;
            shown.workMs = ms(FramePacer::Clock::now() - began).count();
            shown.lateMs = std::max(0.0, ms(began - dueAt).count());
            if (shown.drawn) {
                shown.drawMs = director->getLastDrawMs();
                shown.presentMs = director->getLastPresentMs();
            }
            onWindowFrame(shown);
        }
        previousTurn = began;
    }
    if (stopSignal && !failed_) return stoppedStatus(frame_);
    return failed_ ? 1 : exitStatus_;
}

namespace {
HeadlessBackend* headless() {
    return dynamic_cast<HeadlessBackend*>(Director::getInstance()->getBackend());
}
}  // namespace

void Runner::touchDown(float x, float y) {
    if (auto* b = headless()) b->injectTouchDown(x, y);
}
void Runner::touchMove(float x, float y) {
    if (auto* b = headless()) b->injectTouchMove(x, y);
}
void Runner::touchUp(float x, float y) {
    if (auto* b = headless()) b->injectTouchUp(x, y);
}
void Runner::touchCancel() {
    if (auto* b = headless()) b->injectTouchCancel();
}
void Runner::key(KeyCode code) {
    if (auto* b = headless()) b->injectKey(code);
}
void Runner::keyPhase(KeyCode code, bool pressed) {
    if (auto* b = headless()) b->injectKeyPhase(code, pressed);
}
void Runner::type(const std::string& text) {
    if (auto* b = headless()) b->injectText(text);
}

void Runner::screenshot(const std::string& path) {
    if (!Director::getInstance()->saveScreenshot(path))
        fail("cannot write the screenshot to " + path + ": " + Director::getInstance()->getLastError());
}
