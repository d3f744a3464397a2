#pragma once
// Where frames are drawn and input comes from: a window (WindowBackend) or an offscreen surface
// (HeadlessBackend). The Director owns one backend and calls it once a frame.
#include <string>

#include "engine/base/Types.h"

namespace engine {

class EventDispatcher;
class Renderer;

class Backend {
  public:
    virtual ~Backend() = default;

    /// Opens the backend; false with `error` set on failure.
    virtual bool open(std::string& error) = 0;
    virtual void close() = 0;
    virtual bool isHeadless() const = 0;
    /// Output size in points (one point is one pixel).
    virtual Size getSize() const = 0;
    virtual Renderer* getRenderer() = 0;
    /// The renderer if it has been made, without making it (a backend may make it on first use).
    virtual Renderer* getRendererIfMade() const = 0;
    /// Delivers the input gathered since the last frame (touches, keys) to `dispatcher`.
    virtual void processInput(EventDispatcher& dispatcher) = 0;
    /// Called after the scene is drawn: shows the frame.
    virtual void present() = 0;
    /// True once the user asked to quit (window closed).
    virtual bool quitRequested() const = 0;
    /// Writes the last drawn frame as PNG. False, with `error` saying why, when it cannot be written.
    virtual bool saveScreenshot(const std::string& path, std::string& error) = 0;
    /// True when frames last exactly the animation interval and the clock is the manual one.
    virtual bool usesFixedFrames() const = 0;
};

}  // namespace engine
