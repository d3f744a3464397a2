/*
 * Draws frames into plain memory with SDL's software renderer and plays queued, artificial input
 * into an event dispatcher. The inject methods only append to one queue; processInput later walks
 * it in order and turns entries into touch and keyboard events. The pixel block, the SDL surface
 * over it, the SDL renderer and the engine renderer form a chain in which each part rests on the
 * one before. The chain is built in open or, when deferred, by the first getRenderer or
 * saveScreenshot after it, and close takes it down. readPixel and readFrame look straight into the
 * surface.
 */
#include "engine/render/HeadlessBackend.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "engine/base/LazyLibrary.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventKeyboard.h"
#include "engine/input/EventTouch.h"
#include "engine/input/Touch.h"
#include "engine/render/PngFile.h"
#include "engine/render/Renderer.h"

namespace engine {

HeadlessBackend::HeadlessBackend(const Size& size, bool surfaceWhenFirstDrawn)
    : size_(size), surfaceWhenFirstDrawn_(surfaceWhenFirstDrawn) {}

HeadlessBackend::~HeadlessBackend() {
    close();
}

// Closes first, so reopening discards queued input, the current touch and the previous picture. In
// deferred mode success says nothing about SDL, which has not been tried yet.
bool HeadlessBackend::open(std::string& error) {
    close();
    int w = int(std::lround(size_.width)), h = int(std::lround(size_.height));
    // The size is checked after rounding: a width of 0.4 becomes 0 and is refused. At the upper
    // limit a row is 16384 * 4 = 65536 bytes, well inside an int pitch.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        error = "invalid headless size " + std::to_string(w) + "x" + std::to_string(h);
        return false;
    }
    if (!surfaceWhenFirstDrawn_ && !makeSurface(error)) return false;
    open_ = true;
    return true;
}

Renderer* HeadlessBackend::getRenderer() {
    if (!renderer_ && open_ && surfaceWhenFirstDrawn_) {
        std::string error;
        if (!makeSurface(error)) {
            logLine(LogPriority::ERROR, "flick", error + "; nothing is drawn");
            surfaceWhenFirstDrawn_ = false;  // told once; the backend stays without a renderer
        }
    }
    return renderer_.get();
}

// Each failing step undoes the steps before it and nulls their pointers, so a null surface_ means
// that nothing is half built and a later call can start again.
bool HeadlessBackend::makeSurface(std::string& error) {
    if (!loadLazyLibrary(LazyLibraryId::SDL, error)) {
        error = "cannot create the offscreen surface: " + error;
        return false;
    }
    int w = int(std::lround(size_.width)), h = int(std::lround(size_.height));
    // Zeroed pages from calloc, which the system maps only when they are first written: a run that
    // never draws does not pay for clearing a screenful of pixels it never looks at.
    pixels_ = std::calloc(size_t(w) * size_t(h), 4);
    if (!pixels_) {
        error = "cannot create the offscreen surface: out of memory";
        return false;
    }
    // SDL only borrows the pixels of a surface made this way: freeing the surface leaves them
    // allocated, so pixels_ has to outlive it and be freed separately.
    surface_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels_, w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        std::free(pixels_);
        pixels_ = nullptr;
        error = std::string("cannot create the offscreen surface: ") + SDL_GetError();
        return false;
    }
    sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdlRenderer_) {
        error = std::string("cannot create the software renderer: ") + SDL_GetError();
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
        std::free(pixels_);
        pixels_ = nullptr;
        return false;
    }
    renderer_ = std::make_unique<Renderer>(sdlRenderer_, size_);
    return true;
}

// Goes from the top of the chain down, since each layer still refers to the one below. The null
// checks keep SDL from being called when it was never loaded.
void HeadlessBackend::dropSurface() {
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    sdlRenderer_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    std::free(pixels_);
    pixels_ = nullptr;
}

// A touch still down is released without a CANCELLED event, so listeners are not told that it
// ended. Calling this again has no further effect.
void HeadlessBackend::close() {
    inputs_.clear();
    if (touch_) {
        touch_->release();
        touch_ = nullptr;
    }
    if (spareTouch_) {
        spareTouch_->release();
        spareTouch_ = nullptr;
    }
    touchDown_ = false;
    dropSurface();
    open_ = false;
}

// Nothing is dispatched here, and isTouchDown keeps its old answer until processInput reaches the
// entry.
void HeadlessBackend::injectTouchDown(float x, float y) {
    inputs_.push_back({InputKind::DOWN, Vec2(x, y), KeyCode::NONE, {}});
}
void HeadlessBackend::injectTouchMove(float x, float y) {
    inputs_.push_back({InputKind::MOVE, Vec2(x, y), KeyCode::NONE, {}});
}
void HeadlessBackend::injectTouchUp(float x, float y) {
    inputs_.push_back({InputKind::UP, Vec2(x, y), KeyCode::NONE, {}});
}
void HeadlessBackend::injectTouchCancel() {
    inputs_.push_back({InputKind::CANCEL, Vec2(), KeyCode::NONE, {}});
}
void HeadlessBackend::injectKey(KeyCode key) {
    inputs_.push_back({InputKind::KEY, Vec2(), key, {}});
}
void HeadlessBackend::injectKeyPhase(KeyCode key, bool pressed) {
    inputs_.push_back({pressed ? InputKind::KEY_DOWN : InputKind::KEY_UP, Vec2(), key, {}});
}
void HeadlessBackend::injectText(const std::string& text) {
    inputs_.push_back({InputKind::TEXT, Vec2(), KeyCode::TEXT, text});
}

// The caller takes over the reference to the returned touch. A count of 1 is the backend's own; a
// higher one means a listener kept the object, which must then not change under it.
Touch* HeadlessBackend::newTouch() {
    // A touch that ended is reused when no one kept it: each touch is a fresh object to its listeners
    // all the same (a new id is not needed: the single touch is always id 0).
    if (spareTouch_ && spareTouch_->getReferenceCount() == 1) {
        Touch* touch = spareTouch_;
        spareTouch_ = nullptr;
        return touch;
    }
    if (spareTouch_) {
        spareTouch_->release();
        spareTouch_ = nullptr;
    }
    return new Touch();
}

void HeadlessBackend::finishTouch(Touch* touch) {
    if (spareTouch_) spareTouch_->release();
    spareTouch_ = touch;  // keeps the reference the backend held
}

void HeadlessBackend::processInput(EventDispatcher& dispatcher) {
    // By index: a listener may inject more input while this runs; it is delivered in this same pass.
    for (size_t next = 0; next < inputs_.size(); ++next) {
        // Copied, not referenced: a listener that injects input can make the vector reallocate
        // while this entry is in use.
        const Input input = inputs_[next];
        switch (input.kind) {
            case InputKind::DOWN: {
                // DOWN, DOWN, UP thus reaches listeners as BEGAN, CANCELLED, BEGAN, ENDED.
                if (touch_) {  // a second down without an up: the old touch is cancelled first
                    EventTouch cancel(EventTouch::EventCode::CANCELLED, touch_);
                    dispatcher.dispatchTouchEvent(&cancel);
                    finishTouch(touch_);
                }
                touch_ = newTouch();
                touch_->setTouchInfo(0, input.location);
                touchDown_ = true;
                EventTouch event(EventTouch::EventCode::BEGAN, touch_);
                dispatcher.dispatchTouchEvent(&event);
                break;
            }
            case InputKind::MOVE: {
                // Without a touch down there is nothing to move; an UP that follows a CANCEL is
                // dropped in the same way.
                if (!touch_) break;
                touch_->moveTo(input.location);
                EventTouch event(EventTouch::EventCode::MOVED, touch_);
                dispatcher.dispatchTouchEvent(&event);
                break;
            }
            case InputKind::UP:
            case InputKind::CANCEL: {
                if (!touch_) break;
                Touch* touch = touch_;
                // Cleared before dispatching, so a listener that asks isTouchDown during the final
                // event gets false.
                touch_ = nullptr;
                touchDown_ = false;
                // A cancel carries no position of its own, so the touch keeps its last one.
                if (input.kind == InputKind::UP) touch->moveTo(input.location);
                EventTouch event(input.kind == InputKind::UP ? EventTouch::EventCode::ENDED
                                                             : EventTouch::EventCode::CANCELLED,
                                 touch);
                dispatcher.dispatchTouchEvent(&event);
                finishTouch(touch);
                break;
            }
            case InputKind::KEY: {
                EventKeyboard press(input.key, true);
                dispatcher.dispatchEvent(&press);
                EventKeyboard release(input.key, false);
                dispatcher.dispatchEvent(&release);
                break;
            }
            case InputKind::KEY_DOWN:
            case InputKind::KEY_UP: {
                EventKeyboard event(input.key, input.kind == InputKind::KEY_DOWN);
                dispatcher.dispatchEvent(&event);
                break;
            }
            case InputKind::TEXT: {
                EventKeyboard typed(input.text);
                dispatcher.dispatchEvent(&typed);
                break;
            }
        }
    }
    inputs_.clear();
}

bool HeadlessBackend::saveScreenshot(const std::string& path, std::string& error) {
    // A run that has drawn nothing yet writes the empty surface it would have drawn into.
    if (!surface_ && open_ && !makeSurface(error)) return false;
    return writePngFile(surface_, path, error);
}

Color4B HeadlessBackend::readPixel(int x, int y) const {
    // Outside the frame, or before a surface exists, the answer is transparent black, the same as
    // for an untouched pixel.
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return Color4B(0, 0, 0, 0);
    // Rows are stored top first while y counts from the bottom: with a height of 720, y = 0 reads
    // row 719.
    int row = surface_->h - 1 - y;
    const uint8_t* p =
        static_cast<const uint8_t*>(surface_->pixels) + size_t(row) * surface_->pitch + size_t(x) * 4;
    uint32_t pixel = *reinterpret_cast<const uint32_t*>(p);
    Color4B c;
    SDL_GetRGBA(pixel, surface_->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

bool HeadlessBackend::readFrame(std::vector<uint8_t>& rgba, int& width, int& height) const {
    // The output arguments stay untouched in this case.
    if (!surface_) return false;
    width = surface_->w;
    height = surface_->h;
    rgba.resize(size_t(width) * size_t(height) * 4);
    // RGBA32 names a byte order, R first on every machine, whereas ARGB8888 describes a 32-bit
    // value whose bytes lie as B, G, R, A on a little-endian one.
    return SDL_ConvertPixels(width, height, surface_->format->format, surface_->pixels, surface_->pitch,
                             SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
}

}  // namespace engine
