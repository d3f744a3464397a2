#pragma once
// What a script's events act on: the injected touches and keys, typed text, screenshots and the end of
// the run. The frame loop is one; a script knows only this.
#include <string>

#include "engine/input/EventKeyboard.h"

class ScriptTarget {
  public:
    virtual ~ScriptTarget() = default;

    /// Touches at (x, y) in points from the bottom-left of the window.
    virtual void touchDown(float x, float y) = 0;
    virtual void touchMove(float x, float y) = 0;
    virtual void touchUp(float x, float y) = 0;
    virtual void touchCancel() = 0;
    virtual void key(engine::KeyCode key) = 0;
    /// Only a press (`pressed`) or only a release of `key`, for a key held over frames.
    virtual void keyPhase(engine::KeyCode key, bool pressed) = 0;
    /// Text typed into the focused field, as a keyboard's text input gives it (UTF-8).
    virtual void type(const std::string& text) = 0;
    /// Draws the current frame and writes it as a PNG picture.
    virtual void screenshot(const std::string& path) = 0;
    /// Ends the run after this frame.
    virtual void quit() = 0;
};
