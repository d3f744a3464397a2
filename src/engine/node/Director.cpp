#include "engine/node/Director.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/cache/SpriteFrameCache.h"
#include "engine/cache/TextureCache.h"
#include "engine/input/EventDispatcher.h"
#include "engine/node/ContentChange.h"
#include "engine/node/Scene.h"
#include "engine/node/Scheduler.h"
#include "engine/render/Backend.h"
#include "engine/render/Renderer.h"
#include "engine/render/StatsOverlay.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
// Longest frame the system clock may report (seconds): a stall must not make physics jump.
constexpr float MAX_WINDOW_DT = 0.25f;
// Frames drawn after the last one whose content changed, by a director that draws only changed frames.
constexpr int SETTLING_FRAMES = 2;
const Color4B CLEAR_COLOR(0, 0, 0, 255);
}  // namespace

Director* Director::instance_ = nullptr;

// Built on first use, so a call after destroyInstance makes a new director; destructors go through
// getInstanceIfExists to avoid that.
Director* Director::getInstance() {
    if (!instance_) instance_ = new Director();
    return instance_;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      textureCache_(std::make_unique<TextureCache>()) {
    // Time starts on a manual clock at zero; setBackend switches to the system clock for a backend
    // without fixed frames.
    Clock::useManualClock(0);
}

// Defined here because unique_ptr needs the complete types of its members to delete them.
Director::~Director() = default;

void Director::destroyInstance() {
    Director* director = instance_;
    if (!director) return;
    if (director->runningScene_) {
        Scene* scene = director->runningScene_;
        scene->onExitTransitionDidStart();
        scene->onExit();
        scene->cleanup();
        director->runningScene_ = nullptr;
        scene->release();
    }
    for (Scene* scene : director->sceneStack_) {
        scene->cleanup();
        scene->release();
    }
    director->sceneStack_.clear();
    AutoreleasePool::getInstance().clear();
    director->statsOverlay_.reset();
    director->scheduler_->unscheduleAll();
    director->actionManager_->removeAllActions();
    director->eventDispatcher_->removeAllEventListeners();
    AutoreleasePool::getInstance().clear();
    SpriteFrameCache::destroyInstance();
    // Pictures never drawn are not decoded on the way out.
    Texture2D::stopDecoding();
    director->textureCache_->removeAllTextures();
    instance_ = nullptr;
    if (director->backend_) director->backend_->close();
    delete director;
    AutoreleasePool::getInstance().clear();
}

bool Director::setBackend(std::unique_ptr<Backend> backend) {
    lastError_.clear();
    statsOverlay_.reset();
    if (backend_) {
        backend_->close();
        backend_.reset();
    }
    if (!backend) return true;
    std::string error;
    if (!backend->open(error)) {
        lastError_ = error.empty() ? "the display could not be opened" : error;
        return false;
    }
    backend_ = std::move(backend);
    // A director that draws readies its renderer's kept textures before any picture is made.
    if (drawing_)
        if (Renderer* renderer = backend_->getRenderer()) renderer->prepareKeptTextures();
    if (backend_->usesFixedFrames() || fixedFrameTime_) {
        Clock::useManualClock(0);
    } else {
        Clock::useSystemClock();
    }
    lastFrameMicros_ = -1;
    return true;
}

void Director::setDrawingEnabled(bool enabled) {
    drawing_ = enabled;
    if (enabled)
        if (Renderer* renderer = getRenderer()) renderer->prepareKeptTextures();
}

bool Director::isHeadless() const {
    return !backend_ || backend_->isHeadless();
}

// --- scenes -----------------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene || !sceneStack_.empty()) return;
    pushScene(scene);
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    // Revives a director whose last scene was popped: a pop followed by a push in one frame keeps
    // the run loop going.
    ended_ = false;
    scene->retain();
    sceneStack_.push_back(scene);
}

void Director::popScene() {
    if (sceneStack_.empty()) return;
    Scene* top = sceneStack_.back();
    sceneStack_.pop_back();
    // The running scene has yet to receive onExit, so its cleanup is left to applySceneChange.
    if (top != runningScene_) top->cleanup();
    top->release();
    if (sceneStack_.empty()) ended_ = true;
}

void Director::popToRootScene() {
    while (sceneStack_.size() > 1) popScene();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (sceneStack_.empty()) {
        pushScene(scene);
        return;
    }
    // Retained before the old scene is released, so replacing a scene with itself cannot destroy
    // it.
    scene->retain();
    Scene* old = sceneStack_.back();
    sceneStack_.back() = scene;
    if (old != runningScene_ && old != scene) old->cleanup();
    old->release();
}

void Director::end() {
    ended_ = true;
}

void Director::applySceneChange() {
    Scene* target = sceneStack_.empty() ? nullptr : sceneStack_.back();
    if (target == runningScene_) return;
    markContentChanged();
    if (Scene* old = runningScene_) {
        old->onExitTransitionDidStart();
        old->onExit();
        // A scene still on the stack waits to be shown again; any other is finished.
        if (std::find(sceneStack_.begin(), sceneStack_.end(), old) == sceneStack_.end()) old->cleanup();
        runningScene_ = nullptr;
        old->release();
    }
    // onExit may have changed the stack again.
    target = sceneStack_.empty() ? nullptr : sceneStack_.back();
    if (target) {
        runningScene_ = target;
        target->retain();
        target->onEnter();
        target->onEnterTransitionDidFinish();
    }
}

// --- frames -----------------------------------------------------------------------------------------

void Director::setAnimationInterval(float seconds) {
    if (seconds > 0.0f) animationInterval_ = seconds;
}

void Director::startAnimation() {
    animating_ = true;
    lastFrameMicros_ = -1;
}

void Director::stopAnimation() {
    animating_ = false;
}

void Director::setFixedFrameTime(bool fixed) {
    if (fixed == fixedFrameTime_) return;
    fixedFrameTime_ = fixed;
    if (!backend_ || backend_->usesFixedFrames()) return;
    // The game time goes on from where it is.
    if (fixed) {
        Clock::useManualClock(Clock::nowMillis());
    } else {
        Clock::useSystemClock();
        lastFrameMicros_ = -1;
    }
}

void Director::mainLoop() {
    runFrame(drawing_);
}

void Director::stepWithoutDrawing() {
    runFrame(false);
}

void Director::runFrame(bool draw) {
    inFrame_ = true;
    applySceneChange();

    if (!backend_ || backend_->usesFixedFrames() || fixedSteps_ || fixedFrameTime_) {
        deltaTime_ = animationInterval_;
        // Paused animation stops the game's time too: nothing that reads the clock moves on meanwhile.
        if (Clock::isManual() && animating_) Clock::advanceSeconds(double(animationInterval_));
    } else {
        int64_t now = Clock::nowMicros();
        deltaTime_ = lastFrameMicros_ < 0 ? animationInterval_ : float(now - lastFrameMicros_) / 1e6f;
        deltaTime_ = std::clamp(deltaTime_, 0.0f, MAX_WINDOW_DT);
        lastFrameMicros_ = now;
    }

    if (backend_) backend_->processInput(*eventDispatcher_);
    if (afterInput) afterInput();

    if (animating_) {
        scheduler_->update(deltaTime_);
        actionManager_->update(deltaTime_ * scheduler_->getTimeScale());
    }

    const bool changed = isContentChanged();
    if (draw && (!onlyChangedFrames_ || changed || settlingFrames_ > 0 || displayStats_)) {
        // A picture drawn at a new size is scaled while drawing the first time and kept as a scaled
        // copy from the second: the frames after a change are drawn too, so that what stays on the
        // screen is what every later frame would show.
        settlingFrames_ = changed ? SETTLING_FRAMES : settlingFrames_ - 1;
        // Cleared first: what drawing itself changes (a label laying out its text) is drawn next time.
        clearContentChanged();
        using clock = std::chrono::steady_clock;
        using ms = std::chrono::duration<double, std::milli>;
        const auto began = clock::now();
        drawScene();
        const auto drawn = clock::now();
        if (backend_) backend_->present();
        lastDrawMs_ = ms(drawn - began).count();
        lastPresentMs_ = ms(clock::now() - drawn).count();
        ++drawnFrames_;
    }
    ++totalFrames_;
    AutoreleasePool::getInstance().clear();
    inFrame_ = false;
}

void Director::drawScene() {
    Renderer* renderer = getRenderer();
    if (!renderer) return;
    renderer->resetStats();
    renderer->clear(CLEAR_COLOR);
    if (runningScene_) runningScene_->visit(*renderer, AffineTransform::IDENTITY);
    // Drawn after the scene so that it lies on top.
    if (displayStats_) drawStats();
}

// Needs a renderer; drawScene has checked for one before calling.
void Director::drawStats() {
    if (!statsOverlay_) statsOverlay_ = std::make_unique<StatsOverlay>();
    statsOverlay_->draw(*getRenderer(), totalFrames_, deltaTime_, runningScene_);
}

bool Director::saveScreenshot(const std::string& path) {
    if (!backend_) {
        lastError_ = "no display is open";
        return false;
    }
    // Undrawn frames: the scene is drawn now, twice, so that the pictures drawing keeps of what stays
    // the same (scaled pictures, unchanging shapes) are made and used as in a drawn run.
    if (!drawing_) {
        drawScene();
        drawScene();
    }
    std::string error;
    if (backend_->saveScreenshot(path, error)) return true;
    lastError_ = error;
    return false;
}

void Director::run() {
    using clock = std::chrono::steady_clock;
    // A frame that pops the last scene ends the loop before another applySceneChange, so that
    // scene stays in runningScene_ until destroyInstance exits it.
    while (!ended_ && !(backend_ && backend_->quitRequested())) {
        auto start = clock::now();
        mainLoop();
        // Fixed-frame backends run without waiting. Otherwise the rest of the interval is slept:
        // with 40 ms per frame and 15 ms spent, 25 ms. Overruns are not made up later.
        if (backend_ && !backend_->usesFixedFrames()) {
            auto frame = std::chrono::duration<double>(animationInterval_);
            auto spent = clock::now() - start;
            if (spent < frame) std::this_thread::sleep_for(frame - spent);
        }
    }
}

// --- sizes and services ------------------------------------------------------------------------------

Size Director::getWinSize() const {
    return backend_ ? backend_->getSize() : Size(1280, 720);
}

Size Director::getVisibleSize() const {
    return getWinSize();
}

Vec2 Director::getVisibleOrigin() const {
    return Vec2::ZERO;
}

Renderer* Director::getRenderer() const {
    return backend_ ? backend_->getRenderer() : nullptr;
}

Renderer* Director::getRendererIfMade() const {
    return backend_ ? backend_->getRendererIfMade() : nullptr;
}

}  // namespace engine
