#pragma once
// A desktop window: an SDL window with an accelerated renderer (software when none is available), the
// mouse as the single touch id 0, Escape (and the Android back key) as KeyCode::BACK, Backspace as
// KeyCode::BACKSPACE, typed characters as KeyCode::TEXT; closing the window asks to quit. Frames run on
// the system clock. The window can be resized (not below 640x360) and made fullscreen (F11 or Alt+Enter
// toggle it); the game keeps its logical size, letterboxed through a View, and mouse positions are
// mapped through the same view, so a click lands on the point drawn under it at any window size.
#include <functional>
#include <memory>
#include <string>

#include "engine/render/Backend.h"
#include "engine/render/View.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class Touch;

class WindowBackend : public Backend {
  public:
    explicit WindowBackend(const Size& size = Size(1280, 720), const std::string& title = "Flick",
                           bool fullscreen = false);
    ~WindowBackend() override;

    bool open(std::string& error) override;
    void close() override;
    bool isHeadless() const override { return false; }
    Size getSize() const override { return size_; }
    Renderer* getRenderer() override { return renderer_.get(); }
    Renderer* getRendererIfMade() const override { return renderer_.get(); }
    void processInput(EventDispatcher& dispatcher) override;
    void present() override;
    bool quitRequested() const override { return quit_; }
    /// Asked when the window is closed (one close may bring both the window's close and the quit
    /// event): true keeps the window open, the program having asked the user first; unset or false
    /// lets it close.
    std::function<bool()> onCloseRequest;
    bool saveScreenshot(const std::string& path, std::string& error) override;
    bool usesFixedFrames() const override { return false; }

    /// Sleeps in the window system's event wait for up to `seconds` (whole milliseconds); returns
    /// earlier when an event is queued (it stays queued for the next frame).
    void waitForEvents(double seconds);
    /// Shows `text` in an error message box over the window and waits until the user closes it.
    void showError(const std::string& title, const std::string& text);
    /// Switches between a window and the desktop's full screen.
    void setFullscreen(bool fullscreen);
    bool isFullscreen() const { return fullscreen_; }
    /// Called after the user toggles fullscreen with F11 or Alt+Enter (with the new state).
    std::function<void(bool fullscreen)> onFullscreenToggled;
    /// Puts `text` on the desktop's clipboard; false with `error` when the window system refuses it.
    bool setClipboardText(const std::string& text, std::string& error);
    /// The window's icon, from a picture file; false when it cannot be loaded.
    bool setIcon(const std::string& path);
    /// The view the game is drawn through, for the window's current size.
    View currentView() const;

  private:
    /// Places the logical picture in the window's current drawable.
    void updateView();
    Vec2 toPoint(int x, int y) const;

    Size size_;
    std::string title_;
    SDL_Window* window_ = nullptr;         // owned
    SDL_Renderer* sdlRenderer_ = nullptr;  // owned
    std::unique_ptr<Renderer> renderer_;
    Touch* touch_ = nullptr;  // retained while the button is down
    bool quit_ = false;
    bool fullscreen_ = false;
};

}  // namespace engine
