#pragma once
// The one director of the game: it owns the backend (window or headless), the scheduler, the action
// manager, the event dispatcher, the renderer and the caches, and runs the scene stack.
//
// One frame (mainLoop / stepFrame): apply a pending scene change (onExit of the old scene, then onEnter
// and onEnterTransitionDidFinish of the new one), advance the clock (manual clock: by exactly one frame
// interval), deliver input, run the scheduler and then the actions with the frame's dt, draw the running
// scene, present, and drain the autorelease pool.
//
// Scene changes (run, push, pop, replace) update the stack at once and take effect at the start of the
// next frame, so a scene may replace itself from inside its own callbacks. getRunningScene() is the scene
// being shown, which until then is still the old one.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/LanguageType.h"
#include "engine/base/Types.h"

namespace engine {

class ActionManager;
class Backend;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class SpriteFrameCache;
class StatsOverlay;
class TextureCache;

class Director {
  public:
    static Director* getInstance();
    /// The director if one exists, else null (never creates one).
    static Director* getInstanceIfExists() { return instance_; }
    /// Ends every scene, drops all callbacks, actions, listeners and cached textures and closes the
    /// backend; the next getInstance() builds a fresh director. Used between tests and at exit.
    static void destroyInstance();

    // --- backend --------------------------------------------------------------------------------------
    /// Opens `backend` and makes it the director's (replacing any previous one, whose textures are
    /// dropped). False, with getLastError() set, when it cannot be opened.
    bool setBackend(std::unique_ptr<Backend> backend);
    Backend* getBackend() const { return backend_.get(); }
    const std::string& getLastError() const { return lastError_; }
    bool isHeadless() const;

    // --- scenes ---------------------------------------------------------------------------------------
    /// Starts the first scene (only when the stack is empty).
    void runWithScene(Scene* scene);
    /// Puts `scene` on top of the stack; the scene below waits (onExit) until it is popped back.
    void pushScene(Scene* scene);
    /// Removes the top scene; the scene below resumes. Popping the last scene ends the director.
    void popScene();
    /// Pops every scene above the bottom one.
    void popToRootScene();
    /// Replaces the top scene (or runs `scene` when the stack is empty).
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_; }
    size_t getSceneStackDepth() const { return sceneStack_.size(); }
    /// Asks the run loop to finish after the current frame (the window program then exits).
    void end();
    bool isEnded() const { return ended_; }

    // --- frames ---------------------------------------------------------------------------------------
    /// The game's frame rate: each frame steps the game by 1/30 s, and replays and videos count frames by it.
    static constexpr int FRAMES_PER_SECOND = 30;
    /// Frame interval in seconds (default 1/FRAMES_PER_SECOND). Headless frames last exactly this long.
    void setAnimationInterval(float seconds);
    float getAnimationInterval() const { return animationInterval_; }
    /// Paused animation still delivers input and draws, but does not run the scheduler or actions, and the
    /// manual clock stands still.
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return animating_; }
    /// Draws a frame counter and the node count in the bottom-left corner.
    void setDisplayStats(bool show) { displayStats_ = show; }
    bool isDisplayStats() const { return displayStats_; }
    /// With drawing off, frames step exactly as before (input, scheduler, actions, autorelease drain) but
    /// the scene is neither drawn nor presented; saveScreenshot() then draws the scene as it stands
    /// first. On by default.
    void setDrawingEnabled(bool enabled);
    bool isDrawingEnabled() const { return drawing_; }
    /// Only frames whose content changed are drawn (see ContentChange.h): a frame that would look like
    /// the last one drawn is stepped but neither drawn nor presented. For a window, where the last
    /// frame stays on screen; off by default (every frame is drawn).
    void setDrawsOnlyChangedFrames(bool only) { onlyChangedFrames_ = only; }
    bool drawsOnlyChangedFrames() const { return onlyChangedFrames_; }
    /// Window frames step the scheduler and actions by exactly one animation interval, as headless
    /// frames do, while the clock stays the system's: the run loop then runs one frame per interval of
    /// wall time, and a frame that comes late is followed at once by the ones it missed. Off by default
    /// (a window frame steps by the time since the last one).
    void setFixedSteps(bool fixed) { fixedSteps_ = fixed; }
    /// Number of frames run so far.
    uint64_t getTotalFrames() const { return totalFrames_; }
    /// Number of frames drawn so far (those not drawn: with drawing off, unchanged or caught up).
    uint64_t getDrawnFrames() const { return drawnFrames_; }
    /// Wall time the last drawn frame took to draw, and to present, in milliseconds.
    double getLastDrawMs() const { return lastDrawMs_; }
    double getLastPresentMs() const { return lastPresentMs_; }
    /// dt of the current frame in seconds.
    float getDeltaTime() const { return deltaTime_; }
    /// Window frames too last exactly the animation interval on the manual clock (game time follows the
    /// frame count, not the wall clock), so that a window run replays as a headless one does. Off by
    /// default; headless frames are always fixed.
    void setFixedFrameTime(bool fixed);
    /// True while mainLoop() runs (input delivered now belongs to this frame).
    bool isInFrame() const { return inFrame_; }
    /// Called in every frame right after the backend's input is delivered and before the scheduler:
    /// a replay delivers its recorded input here.
    std::function<void()> afterInput;

    /// Runs one frame (see above).
    void mainLoop();
    /// Runs one frame without drawing it (a frame a late window catches up on).
    void stepWithoutDrawing();
    /// Same as mainLoop(); the name tests use.
    void stepFrame() { mainLoop(); }
    /// Writes the last drawn frame as PNG through the backend (with drawing off, the scene drawn now);
    /// false without a backend or on failure, with getLastError() saying why.
    bool saveScreenshot(const std::string& path);
    /// Window program loop: frames paced to the animation interval until end() or the window closes.
    void run();

    // --- sizes (points) -------------------------------------------------------------------------------
    /// Window size in points (the design size); 1280x720 when no backend is open.
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    // --- services -------------------------------------------------------------------------------------
    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
    /// The backend's renderer, or null without a backend.
    Renderer* getRenderer() const;
    /// The backend's renderer if it has been made, without making it: a run that has not drawn may have
    /// none yet.
    Renderer* getRendererIfMade() const;
    TextureCache* getTextureCache() const { return textureCache_.get(); }

    // --- language -------------------------------------------------------------------------------------
    void setCurrentLanguage(LanguageType language) { language_ = language; }
    LanguageType getCurrentLanguage() const { return language_; }

    ~Director();

  private:
    void runFrame(bool draw);
    Director();
    void applySceneChange();
    void drawScene();
    void drawStats();

    static Director* instance_;

    std::unique_ptr<Backend> backend_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<TextureCache> textureCache_;
    std::unique_ptr<StatsOverlay> statsOverlay_;
    std::vector<Scene*> sceneStack_;  // retained
    Scene* runningScene_ = nullptr;   // retained while running
    std::string lastError_;
    float animationInterval_ = 1.0f / float(FRAMES_PER_SECOND);
    float deltaTime_ = 0.0f;
    int64_t lastFrameMicros_ = -1;
    uint64_t totalFrames_ = 0;
    uint64_t drawnFrames_ = 0;
    double lastDrawMs_ = 0;
    double lastPresentMs_ = 0;
    bool onlyChangedFrames_ = false;
    int settlingFrames_ = 0;
    bool fixedSteps_ = false;
    bool animating_ = true;
    bool displayStats_ = false;
    bool drawing_ = true;
    bool ended_ = false;
    bool fixedFrameTime_ = false;
    bool inFrame_ = false;
    LanguageType language_ = LanguageType::ENGLISH;
};

}  // namespace engine
