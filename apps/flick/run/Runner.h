#pragma once
// Runs the game for the desktop program: opens the window or the headless backend, applies the
// platform options (assets, language, seed, sound), launches the first scene and runs frames. Headless
// runs apply the script's events before each frame's update and write the final screenshot.
#include <functional>
#include <string>
#include <vector>

#include "engine/input/EventKeyboard.h"
#include "run/Options.h"
#include "run/Script.h"
#include "run/ScriptTarget.h"

class Runner : public ScriptTarget {
  public:
    explicit Runner(const Options& options);

    /// Builds and runs the first scene; the default shows an empty dark-green field. Replace it to start
    /// the game instead. Returns false (with the reason in `error`) when nothing can be started.
    std::function<bool(Runner& runner, std::string& error)> launch;
    /// Called after every frame with its number (headless and window runs).
    std::vector<std::function<void(Runner& runner, int frame)>> afterFrame;
    /// Called once when the frames are over (however the run ends), while the last scene still stands.
    std::vector<std::function<void(Runner& runner)>> closing;
    /// What a window showed in one turn of its loop: the frames stepped back to back (more than one when
    /// late frames caught up), whether the last was drawn (it is not when nothing changed), and the wall
    /// time in milliseconds since the previous turn that stepped frames began, and spent stepping them.
    struct WindowFrame {
        int frame = 0;  ///< the last frame stepped
        int steps = 1;
        bool drawn = false;
        double sincePreviousMs = 0;
        double workMs = 0;
        double lateMs = 0;     ///< how long after its time on the timetable the turn began
        double drawMs = 0;     ///< drawing the drawn frame (0 when none was drawn)
        double presentMs = 0;  ///< presenting it
    };
    /// Called in a window after each turn of the loop that stepped frames (after their afterFrame calls).
    std::function<void(const WindowFrame& shown)> onWindowFrame;

    /// Runs until the frames are done, the script quits or the window closes. Returns the exit status:
    /// 0, or 1 after printing what failed.
    int run();

    const Options& options() const { return options_; }
    /// The frame about to run (or running), counting from 0.
    int frame() const { return frame_; }

    // Script actions (headless only).
    void touchDown(float x, float y) override;
    void touchMove(float x, float y) override;
    void touchUp(float x, float y) override;
    void touchCancel() override;
    void key(engine::KeyCode key) override;
    void keyPhase(engine::KeyCode key, bool pressed) override;
    /// Typed text (UTF-8).
    void type(const std::string& text) override;
    /// Writes the last drawn frame as PNG; a failure is reported and makes the exit status 1.
    void screenshot(const std::string& path) override;
    /// Ends the run before the current frame's update.
    void quit() override { quit_ = true; }
    /// The exit status of a run that ends without failing (0 unless set).
    void setExitStatus(int status) { exitStatus_ = status; }
    /// Headless frames follow the wall clock, one every 1/30 s (a connected match: the peer is real).
    bool pacedToRealTime = false;
    /// Records a failure: printed, and the run ends with status 1.
    void fail(const std::string& message);

  private:
    bool applyPlatformOptions(std::string& error);
    int runHeadless();
    int runWindow();

    Options options_;
    Script script_;
    int frame_ = 0;
    bool quit_ = false;
    bool failed_ = false;
    int exitStatus_ = 0;
};
