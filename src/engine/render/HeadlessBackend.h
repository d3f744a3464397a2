#pragma once
// An offscreen backend: a software renderer drawing into a memory surface (real drawing, no display),
// fixed frames on the manual clock, and input injected by the program or the tests. Injected events are
// queued and delivered, in order, at the start of the next frame's input step. The touch is the single
// touch id 0; coordinates are screen points with the origin at the bottom-left, y up.
#include <memory>
#include <string>
#include <vector>

#include "engine/input/EventKeyboard.h"
#include "engine/render/Backend.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace engine {

class Touch;

class HeadlessBackend : public Backend {
  public:
    /// `surfaceWhenFirstDrawn`: the surface and its renderer are made when first asked for (the first
    /// drawn frame or screenshot), not when the backend opens, so that a run that never draws makes
    /// neither and needs no drawing library; a failure to make them is then logged and nothing is drawn.
    explicit HeadlessBackend(const Size& size = Size(1280, 720), bool surfaceWhenFirstDrawn = false);
    ~HeadlessBackend() override;

    bool open(std::string& error) override;
    void close() override;
    bool isHeadless() const override { return true; }
    Size getSize() const override { return size_; }
    Renderer* getRenderer() override;
    Renderer* getRendererIfMade() const override { return renderer_.get(); }
    void processInput(EventDispatcher& dispatcher) override;
    void present() override {}
    bool quitRequested() const override { return false; }
    bool saveScreenshot(const std::string& path, std::string& error) override;
    bool usesFixedFrames() const override { return true; }

    void injectTouchDown(float x, float y);
    void injectTouchMove(float x, float y);
    void injectTouchUp(float x, float y);
    /// The system takes the current touch away.
    void injectTouchCancel();
    /// A press and release of `key`.
    void injectKey(KeyCode key);
    /// Only a press (`pressed`) or only a release of `key`: a key held over frames.
    void injectKeyPhase(KeyCode key, bool pressed);
    /// Typed text (UTF-8), delivered as one KeyCode::TEXT press.
    void injectText(const std::string& text);
    /// True while an injected touch is down.
    bool isTouchDown() const { return touchDown_; }

    /// Colour of the pixel at (x, y) in points from the bottom-left of the last frame.
    Color4B readPixel(int x, int y) const;
    /// The whole last frame as RGBA bytes, top row first, `width` * 4 bytes a row (for a video of the
    /// frames). False when nothing has been drawn yet.
    bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height) const;

  private:
    enum class InputKind { DOWN, MOVE, UP, CANCEL, KEY, KEY_DOWN, KEY_UP, TEXT };
    struct Input {
        InputKind kind;
        Vec2 location;
        KeyCode key;
        std::string text;
    };

    /// Makes the surface and its renderer; false with `error` set when they cannot be made.
    bool makeSurface(std::string& error);
    void dropSurface();
    Touch* newTouch();
    /// The backend is done with `touch` (its reference passes to the spare).
    void finishTouch(Touch* touch);

    Size size_;
    SDL_Surface* surface_ = nullptr;       // owned
    void* pixels_ = nullptr;               // owned: the surface's pixels (calloc)
    SDL_Renderer* sdlRenderer_ = nullptr;  // owned
    std::unique_ptr<Renderer> renderer_;
    bool surfaceWhenFirstDrawn_ = false;
    bool open_ = false;
    std::vector<Input> inputs_;    // delivered in order at the next frame, then cleared (capacity kept)
    Touch* touch_ = nullptr;       // retained while down
    Touch* spareTouch_ = nullptr;  // retained; a finished touch nobody else holds, reused for the next
    bool touchDown_ = false;
};

}  // namespace engine
