#include "engine/render/WindowBackend.h"
#include "engine/render/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/node/Application.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventKeyboard.h"
#include "engine/input/EventTouch.h"
#include "engine/render/Renderer.h"
#include "engine/input/Touch.h"

namespace engine {

namespace {
KeyCode keyFor(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::BACK;
        case SDLK_BACKSPACE:
            return KeyCode::BACKSPACE;
        case SDLK_RETURN:
            return KeyCode::ENTER;
        case SDLK_SPACE:
            return KeyCode::SPACE;
        case SDLK_LEFT:
            return KeyCode::LEFT_ARROW;
        case SDLK_RIGHT:
            return KeyCode::RIGHT_ARROW;
        case SDLK_UP:
            return KeyCode::UP_ARROW;
        case SDLK_DOWN:
            return KeyCode::DOWN_ARROW;
        default:
            return KeyCode::OTHER;
    }
}
}  // namespace

WindowBackend::WindowBackend(const Size& size, const std::string& title) : size_(size), title_(title) {}

WindowBackend::~WindowBackend() {
    close();
}

bool WindowBackend::open(std::string& error) {
    close();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot initialise the display: ") + SDL_GetError();
        return false;
    }
    // Without any display SDL falls back to its offscreen driver: the window would never show while the
    // game ran on behind it. Those drivers are used only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && *asked)) {
        error = "no display available (set DISPLAY or use --headless)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    int w = int(std::lround(size_.width)), h = int(std::lround(size_.height));
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_SHOWN);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!sdlRenderer_)
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!sdlRenderer_) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // One point is one logical pixel whatever the drawable's real size.
    SDL_RenderSetLogicalSize(sdlRenderer_, w, h);
    renderer_ = std::make_unique<Renderer>(sdlRenderer_, size_);
    quit_ = false;
    return true;
}

void WindowBackend::close() {
    if (touch_) {
        touch_->release();
        touch_ = nullptr;
    }
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    sdlRenderer_ = nullptr;
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

void WindowBackend::processInput(EventDispatcher& dispatcher) {
    SDL_Event e;
    float h = size_.height;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
                if (Application* app = Application::getInstance()) {
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) app->applicationDidEnterBackground();
                    if (e.window.event == SDL_WINDOWEVENT_RESTORED) app->applicationWillEnterForeground();
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    if (touch_) {
                        EventTouch cancel(EventTouch::EventCode::CANCELLED, touch_);
                        dispatcher.dispatchTouchEvent(&cancel);
                        touch_->release();
                    }
                    touch_ = new Touch();
                    touch_->setTouchInfo(0, Vec2(float(e.button.x), h - float(e.button.y)));
                    EventTouch event(EventTouch::EventCode::BEGAN, touch_);
                    dispatcher.dispatchTouchEvent(&event);
                }
                break;
            case SDL_MOUSEMOTION:
                if (touch_) {
                    touch_->moveTo(Vec2(float(e.motion.x), h - float(e.motion.y)));
                    EventTouch event(EventTouch::EventCode::MOVED, touch_);
                    dispatcher.dispatchTouchEvent(&event);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && touch_) {
                    Touch* touch = touch_;
                    touch_ = nullptr;
                    touch->moveTo(Vec2(float(e.button.x), h - float(e.button.y)));
                    EventTouch event(EventTouch::EventCode::ENDED, touch);
                    dispatcher.dispatchTouchEvent(&event);
                    touch->release();
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                EventKeyboard event(keyFor(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                dispatcher.dispatchEvent(&event);
                break;
            }
            default:
                break;
        }
    }
}

void WindowBackend::present() {
    if (sdlRenderer_) SDL_RenderPresent(sdlRenderer_);
}

void WindowBackend::showError(const std::string& title, const std::string& text) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), window_);
}

bool WindowBackend::saveScreenshot(const std::string& path, std::string& error) {
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!renderer_ || !renderer_->readPixels(pixels, &w, &h)) {
        error = "the frame could not be read";
        return false;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    bool ok = writePngFile(surface, path, error);
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace engine
