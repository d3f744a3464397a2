#pragma once
// A desktop window: an SDL window with an accelerated renderer (software when none is available), the
// mouse as the single touch id 0, Escape (and the Android back key) as KeyCode::BACK, Backspace as
// KeyCode::BACKSPACE; closing the window asks to quit. Frames run on the system clock.
#include <memory>
#include <string>

#include "engine/render/Backend.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class Touch;

class WindowBackend : public Backend {
  public:
    explicit WindowBackend(const Size& size = Size(1280, 720), const std::string& title = "Flick");
    ~WindowBackend() override;

    bool open(std::string& error) override;
    void close() override;
    bool isHeadless() const override { return false; }
    Size getSize() const override { return size_; }
    Renderer* getRenderer() override { return renderer_.get(); }
    void processInput(EventDispatcher& dispatcher) override;
    void present() override;
    bool quitRequested() const override { return quit_; }
    bool saveScreenshot(const std::string& path, std::string& error) override;
    bool usesFixedFrames() const override { return false; }

    /// Shows `text` in an error message box over the window and waits until the user closes it.
    void showError(const std::string& title, const std::string& text);

  private:
    Size size_;
    std::string title_;
    SDL_Window* window_ = nullptr;         // owned
    SDL_Renderer* sdlRenderer_ = nullptr;  // owned
    std::unique_ptr<Renderer> renderer_;
    Touch* touch_ = nullptr;  // retained while the button is down
    bool quit_ = false;
};

}  // namespace engine
