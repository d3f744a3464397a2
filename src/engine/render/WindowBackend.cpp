/*
 * Runs an SDL window as the game's display and input source. open() builds the SDL subsystem, the
 * window, the SDL renderer and the engine Renderer in that order, and close() takes them down in
 * reverse, so the pointers also record how far things have got. Once open, processInput() drains
 * SDL's queue and turns its events into engine events for the dispatcher, while drawing reaches
 * the screen through present(). Both sides depend on currentView(): updateView() sets SDL's scale
 * and viewport from it, and mouse positions are converted back through it. updateView() must
 * therefore run after anything that changes the drawable's size or SDL's drawing state.
 */
#include "engine/render/WindowBackend.h"
#include "engine/render/PngFile.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/LazyLibrary.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventKeyboard.h"
#include "engine/input/EventMouse.h"
#include "engine/input/EventTouch.h"
#include "engine/input/Touch.h"
#include "engine/node/Application.h"
#include "engine/node/ContentChange.h"
#include "engine/render/ImageLibrary.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Works on SDL's layout-dependent key codes, not on physical key positions. Keys without a case,
// the keypad's Enter among them, become OTHER, so listeners still hear that something was pressed.
// F11 gets to listeners only as a release, because processInput() consumes the press and drops its
// repeats.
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
        case SDLK_TAB:
            return KeyCode::TAB;
        case SDLK_F11:
            return KeyCode::F11;
        case SDLK_HOME:
            return KeyCode::HOME;
        case SDLK_END:
            return KeyCode::END;
        case SDLK_DELETE:
            return KeyCode::DELETE;
        case SDLK_PAGEUP:
            return KeyCode::PAGE_UP;
        case SDLK_PAGEDOWN:
            return KeyCode::PAGE_DOWN;
        case SDLK_k:
            return KeyCode::K;
        default:
            return KeyCode::OTHER;
    }
}
}  // namespace

// Only stores the settings; no SDL call happens until open().
WindowBackend::WindowBackend(const Size& size, const std::string& title, bool fullscreen)
    : size_(size), title_(title), fullscreen_(fullscreen) {}

WindowBackend::~WindowBackend() {
    close();
}

// Can be called again on an open backend, since it closes the old window first. Each failure path
// undoes what was set up before it and leaves window_ null, so a later close() doesn't quit the
// subsystem a second time.
bool WindowBackend::open(std::string& error) {
    close();
    // Has to come before the first SDL call, as the library is loaded on demand.
    if (!loadLazyLibrary(LazyLibraryId::SDL, error)) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot initialise the display: ") + SDL_GetError();
        return false;
    }
    // Without any display SDL falls back to its offscreen driver: the window would never show while the
    // game ran on behind it. Those drivers are used only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // An SDL_VIDEODRIVER that is set but empty counts as not asked for.
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && *asked)) {
        error = "no display available (set DISPLAY or use --headless)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // The logical size doubles as the initial window size, in window coordinates; with HiDPI the
    // drawable may have more pixels than this.
    int w = int(std::lround(size_.width)), h = int(std::lround(size_.height));
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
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
    // The minimum is in window coordinates too, not in pixels.
    SDL_SetWindowMinimumSize(window_, 640, 360);
    renderer_ = std::make_unique<Renderer>(sdlRenderer_, size_);
    updateView();
    quit_ = false;
    return true;
}

// Safe to repeat, because each pointer is cleared once its object is gone. The engine Renderer
// goes before the SDL renderer it was built on, and that one before its window. A non-null window_
// also means that open() succeeded in starting the subsystem, so the matching quit is tied to it.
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

// Sizes are queried afresh on each call, so the result can't lag behind a resize. Without a window
// they stay 0, which gives the view that maps everything to the origin.
View WindowBackend::currentView() const {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    if (sdlRenderer_) SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph);
    return View(size_, Size(float(ww), float(wh)), Size(float(pw), float(ph)));
}

// Example: a 1280x720 game in a drawable of 1920x1200 pixels has scale 1.5 and fills 1920x1080,
// leaving bars of 60 pixels above and below. The viewport is then set to y = 60 / 1.5 = 40 with
// size 1280x720, which SDL multiplies by 1.5 again.
void WindowBackend::updateView() {
    if (!sdlRenderer_) return;
    const View view = currentView();
    // An empty drawable has no usable scale, and the divisions below need one above 0; the
    // previous settings stay in place.
    if (view.scale() <= 0.0f) return;
    // The scale first: SDL reads the viewport in scaled units.
    const Rect pixels = view.viewportInPixels();
    SDL_RenderSetScale(sdlRenderer_, view.scale(), view.scale());
    SDL_Rect viewport{int(std::lround(pixels.getMinX() / view.scale())),
                      int(std::lround(pixels.getMinY() / view.scale())), int(std::lround(size_.width)),
                      int(std::lround(size_.height))};
    SDL_RenderSetViewport(sdlRenderer_, &viewport);
}

Vec2 WindowBackend::toPoint(int x, int y) const {
    return currentView().toPoint(Vec2(float(x), float(y)));
}

// Without a window the wish is only remembered, and open() applies it. onFullscreenToggled is not
// called from here, so only the user's own key press reports back.
void WindowBackend::setFullscreen(bool fullscreen) {
    fullscreen_ = fullscreen;
    if (!window_) return;
    SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    updateView();
    markContentChanged();
}

bool WindowBackend::setIcon(const std::string& path) {
    if (!window_) return false;
    std::string error;
    const ImageLibrary* images = ImageLibrary::load(error);
    SDL_Surface* icon = images ? images->Load(path.c_str()) : nullptr;
    if (!icon) return false;
    // SDL makes its own copy of the picture, so the surface can be freed right after.
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
    return true;
}

void WindowBackend::processInput(EventDispatcher& dispatcher) {
    SDL_Event e;
    // The window's close and the quit that follows it are one request.
    bool closeAnswered = false;
    // Hides the member close() inside this method: here it only settles whether to quit, and the
    // window itself stays until the owner closes the backend.
    auto close = [&] {
        if (closeAnswered) return;
        closeAnswered = true;
        if (!(onCloseRequest && onCloseRequest())) quit_ = true;
    };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                close();
                break;
            case SDL_WINDOWEVENT:
                // Shown, uncovered, resized or restored: the window needs its picture drawn again.
                markContentChanged();
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) close();
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED)
                    updateView();
                if (Application* app = Application::getInstance()) {
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) app->applicationDidEnterBackground();
                    if (e.window.event == SDL_WINDOWEVENT_RESTORED) app->applicationWillEnterForeground();
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // A press on a bar beside the picture touches nothing.
                if (e.button.button == SDL_BUTTON_LEFT &&
                    currentView().containsWindowPosition(Vec2(float(e.button.x), float(e.button.y)))) {
                    // A touch still held means its release never came. It is cancelled first, so
                    // listeners see an end to it before the next BEGAN.
                    if (touch_) {
                        EventTouch cancel(EventTouch::EventCode::CANCELLED, touch_);
                        dispatcher.dispatchTouchEvent(&cancel);
                        touch_->release();
                    }
                    touch_ = new Touch();
                    touch_->setTouchInfo(0, toPoint(e.button.x, e.button.y));
                    EventTouch event(EventTouch::EventCode::BEGAN, touch_);
                    dispatcher.dispatchTouchEvent(&event);
                }
                break;
            case SDL_MOUSEMOTION:
                // Motion counts only while a touch is held. The bars aren't checked here, so a
                // drag that began on the picture goes on beyond its edge.
                if (touch_) {
                    touch_->moveTo(toPoint(e.motion.x, e.motion.y));
                    EventTouch event(EventTouch::EventCode::MOVED, touch_);
                    dispatcher.dispatchTouchEvent(&event);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && touch_) {
                    Touch* touch = touch_;
                    // Cleared before the dispatch, so that a listener which closes the backend
                    // doesn't make close() release the same touch; the local pointer keeps it
                    // alive until the listeners are done.
                    touch_ = nullptr;
                    touch->moveTo(toPoint(e.button.x, e.button.y));
                    EventTouch event(EventTouch::EventCode::ENDED, touch);
                    dispatcher.dispatchTouchEvent(&event);
                    touch->release();
                }
                break;
            case SDL_MOUSEWHEEL: {
                // Notches away from the user (up) are positive; a "flipped" wheel reports them negated.
                int notches = e.wheel.y;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                if (notches == 0) break;
                EventMouse event(notches);
                dispatcher.dispatchEvent(&event);
                break;
            }
            case SDL_TEXTINPUT: {
                // SDL delivers typed text as UTF-8, apart from the key events, so one key press
                // can produce both a key event and a text event.
                EventKeyboard event{std::string(e.text.text)};
                dispatcher.dispatchEvent(&event);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool altEnter = e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT);
                if (e.type == SDL_KEYDOWN && !e.key.repeat && (e.key.keysym.sym == SDLK_F11 || altEnter)) {
                    setFullscreen(!fullscreen_);
                    // setFullscreen() has already updated fullscreen_, so the callback gets the
                    // new state.
                    if (onFullscreenToggled) onFullscreenToggled(fullscreen_);
                    break;
                }
                // Swallows the repeats and the release of Alt+Enter as well, so that the shortcut
                // doesn't also reach the game as ENTER.
                if (altEnter) break;
                // Held arrows, Backspace and Delete repeat (menus, text fields, aiming); other keys do not.
                const KeyCode held = keyFor(e.key.keysym.sym);
                if (e.key.repeat &&
                    !(e.type == SDL_KEYDOWN && (held == KeyCode::BACKSPACE || held == KeyCode::DELETE ||
                                                held == KeyCode::UP_ARROW || held == KeyCode::DOWN_ARROW ||
                                                held == KeyCode::LEFT_ARROW || held == KeyCode::RIGHT_ARROW)))
                    break;
                EventKeyboard event(keyFor(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                dispatcher.dispatchEvent(&event);
                break;
            }
            default:
                break;
        }
    }
}

void WindowBackend::waitForEvents(double seconds) {
    // Fractions are cut off: 0.0167 s waits 16 ms, and anything under 1 ms returns at once.
    // Negative values must not reach SDL, which would take them as a wait without limit.
    const int milliseconds = int(seconds * 1000.0);
    if (milliseconds <= 0) return;
    // Returns at once when an event is queued already; the event stays queued for the next frame.
    SDL_WaitEventTimeout(nullptr, milliseconds);
}

void WindowBackend::present() {
    if (sdlRenderer_) SDL_RenderPresent(sdlRenderer_);
}

bool WindowBackend::setClipboardText(const std::string& text, std::string& error) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

void WindowBackend::showError(const std::string& title, const std::string& text) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), window_);
}

// Reads the back buffer, whose contents SDL leaves undefined after a present, so call it once the
// frame is drawn and before present().
bool WindowBackend::saveScreenshot(const std::string& path, std::string& error) {
    if (!renderer_ || !sdlRenderer_) {
        error = "the frame could not be read";
        return false;
    }
    // The whole drawable, bars included, at its real pixel size.
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdlRenderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        error = "the frame could not be read";
        return false;
    }
    // Four bytes per pixel, e.g. 8,294,400 for 1920x1080; the factors are widened first so the
    // product isn't computed in int.
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    SDL_Texture* target = SDL_GetRenderTarget(sdlRenderer_);
    // Reading with a null rectangle covers just the current viewport of the current target. The
    // window must be the target and its viewport reset, or the bars would be missing.
    SDL_SetRenderTarget(sdlRenderer_, nullptr);
    SDL_RenderSetScale(sdlRenderer_, 1.0f, 1.0f);
    SDL_RenderSetViewport(sdlRenderer_, nullptr);
    const int rc = SDL_RenderReadPixels(sdlRenderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4);
    // Restores the letterboxing while the window is still the target, since scale and viewport
    // belong to the target in use. The result of the read is checked only afterwards, so a failure
    // leaves the drawing state restored too.
    updateView();
    SDL_SetRenderTarget(sdlRenderer_, target);
    if (rc != 0) {
        error = "the frame could not be read";
        return false;
    }
    // The surface borrows the memory of `pixels`, which must outlive it; freeing the surface
    // leaves the buffer to the vector.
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
