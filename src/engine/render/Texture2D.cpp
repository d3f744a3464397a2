#include "engine/render/Texture2D.h"

#include <SDL.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/ImageLibrary.h"
#include "engine/render/PictureCheckMemory.h"
#include "engine/render/PictureFile.h"
#include "engine/render/PngDecoder.h"
#include "engine/render/PngFile.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Every live texture, so that a renderer about to be destroyed can take back its copies.
std::unordered_set<Texture2D*>& liveTextures() {
    static std::unordered_set<Texture2D*> textures;
    return textures;
}

bool scaledCopiesEnabled = true;

// Pixels of a picture being mirrored or scaled on its way into a kept texture (ARGB, rows packed).
std::vector<uint32_t>& passingPixels() {
    // One buffer for all textures: its contents hold only until the next readPixels into it, and
    // its capacity is kept from one use to the next.
    static std::vector<uint32_t> pixels;
    return pixels;
}

// Copies larger than this many pixels are not kept (a picture blown up beyond the screen).
constexpr long MAX_COPY_PIXELS = 4096L * 4096L;

bool allOpaque(const SDL_Surface* rgba) {
    for (int y = 0; y < rgba->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x)
            if (row[size_t(x) * 4 + 3] != 255) return false;
    }
    return true;
}

// A picture file's pixels as RGBA32 through the picture library, and whether all are opaque; null when it
// cannot be decoded.
SDL_Surface* decodeWithLibrary(const std::string& path, bool& opaque) {
    std::string error;
    const ImageLibrary* images = ImageLibrary::load(error);
    if (!images) {
        SDL_SetError("%s", error.c_str());
        return nullptr;
    }
    SDL_Surface* decoded = images->Load(path.c_str());
    if (!decoded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (rgba) opaque = allOpaque(rgba);
    return rgba;
}

// A picture file's pixels as RGBA32, and whether all are opaque; null when it cannot be decoded (or
// `cancelled` when `cancel` was raised meanwhile). The PNG files of the game go straight through libpng,
// without checksums when `trusted`; a file decoded whole with every check is remembered as such.
SDL_Surface* decodeRGBA(const std::string& path, bool trusted, const std::atomic<bool>* cancel, bool& opaque,
                        bool& cancelled) {
    cancelled = false;
    SDL_Surface* rgba = nullptr;
    struct stat status {};
    std::string problem;
    switch (decodePngFile(path, trusted, cancel, rgba, opaque, status, problem)) {
        case PngDecodeResult::DECODED:
            if (!trusted) PictureCheckMemory::rememberDecoded(path, status);
            return rgba;
        case PngDecodeResult::FAILED:
            SDL_SetError("%s", problem.c_str());
            return nullptr;
        case PngDecodeResult::CANCELLED:
            cancelled = true;
            return nullptr;
        case PngDecodeResult::UNSUPPORTED:
            break;
    }
    // Its identity before it is read: a file replaced meanwhile is not the one remembered as decoded.
    const bool known = ::stat(path.c_str(), &status) == 0;
    rgba = decodeWithLibrary(path, opaque);
    if (rgba && known && !trusted) PictureCheckMemory::rememberDecoded(path, status);
    return rgba;
}

}  // namespace

// The pictures waiting to be decoded in the background and the threads decoding them. A thread ends when
// none is left. Every field here, and the decoding fields of each texture, are guarded by `mutex`.
struct Texture2D::Background {
    enum State { NONE, WAITING, RUNNING, DONE };
    std::mutex mutex;
    std::condition_variable changed;  // a picture's decode finished or was cancelled
    std::vector<Texture2D*> queue;    // taken from the back
    std::vector<std::thread> threads;
    int active = 0;                // threads still taking pictures
    bool started = false;          // pictures were handed to it since it last stopped
    std::atomic<int> finished{0};  // decodes finished and not yet taken by the main thread
    ~Background() { stop(); }

    /// Each thread's work: the next picture in the queue until none is left.
    void work() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!queue.empty()) {
            Texture2D* texture = queue.back();
            queue.pop_back();
            texture->decodeState_ = RUNNING;
            lock.unlock();
            bool opaque = false, cancelled = false;
            SDL_Surface* rgba = decodeRGBA(texture->path_, texture->decodedBefore_, &texture->cancelDecode_,
                                           opaque, cancelled);
            lock.lock();
            if (cancelled) {
                texture->decodeState_ = NONE;  // decoded when needed, if ever
            } else {
                texture->decodedSurface_ = rgba;
                texture->decodedOpaque_ = opaque;
                texture->decodeState_ = DONE;
                finished.fetch_add(1, std::memory_order_relaxed);
            }
            changed.notify_all();
        }
        --active;
        lock.unlock();
        // A decoder that failed left SDL's error text in this thread's storage, which SDL frees only for
        // threads it made itself.
        SDL_TLSCleanup();
    }

    /// Takes every waiting picture out of the queue, cancels those being decoded and joins the threads.
    void stop() {
        std::vector<std::thread> ending;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (Texture2D* texture : queue) texture->decodeState_ = NONE;
            queue.clear();
            for (Texture2D* texture : liveTextures())
                if (texture->decodeState_ == RUNNING) texture->cancelDecode_ = true;
            ending.swap(threads);
            started = false;
        }
        for (std::thread& thread : ending) thread.join();
        for (Texture2D* texture : liveTextures()) texture->cancelDecode_ = false;
    }
};

Texture2D::Background& Texture2D::background() {
    // The set of textures first, so that it is still there when the background stops at the program's
    // end (statics go in the reverse order they were made).
    liveTextures();
    static Background b;
    return b;
}

void Texture2D::setScaledCopiesEnabled(bool enabled) {
    scaledCopiesEnabled = enabled;
    // Existing copies go at once; turning the setting back on starts with empty caches.
    if (!enabled)
        for (Texture2D* texture : liveTextures()) texture->dropCopies();
}

Texture2D* Texture2D::createWithSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    // Freed whether or not the conversion worked, so the caller must not use or free its surface
    // after this call.
    SDL_FreeSurface(surface);
    if (!rgba) return nullptr;
    Texture2D* texture = new Texture2D();
    texture->surface_ = rgba;
    texture->width_ = rgba->w;
    texture->height_ = rgba->h;
    texture->opaque_ = allOpaque(rgba);
    liveTextures().insert(texture);
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithImageFile(const std::string& path) {
    if (path.empty()) return nullptr;
    std::string error;
    const ImageLibrary* images = ImageLibrary::load(error);
    if (!images) {
        SDL_SetError("%s", error.c_str());
        return nullptr;
    }
    SDL_Surface* surface = images->Load(path.c_str());
    if (!surface) return nullptr;
    Texture2D* texture = createWithSurface(surface);
    if (texture) texture->path_ = path;
    return texture;
}

Texture2D* Texture2D::createWithImageFileDeferred(const std::string& path, std::string* problem) {
    if (path.empty()) return nullptr;
    PictureFileInfo info;
    PictureFormat format = PictureFormat::OTHER;
    std::string why;
    if (!inspectPictureFile(path, info, format, why)) {
        if (format == PictureFormat::OTHER) {
            // Neither PNG nor JPEG: only decoding can tell.
            Texture2D* texture = createWithImageFile(path);
            if (!texture && problem)
                *problem = std::string("not a picture that can be decoded (") + SDL_GetError() + ")";
            return texture;
        }
        if (problem) *problem = why;
        return nullptr;
    }
    Texture2D* texture = new Texture2D();
    texture->deferred_ = true;
    texture->decodedBefore_ = info.decodedBefore;
    texture->width_ = info.width;
    texture->height_ = info.height;
    texture->path_ = path;
    liveTextures().insert(texture);
    texture->autorelease();
    return texture;
}

bool Texture2D::ensurePixels() const {
    if (!deferred_) return surface_ != nullptr || pixelsOnTexture_;
    bool opaque = false;
    SDL_Surface* rgba = nullptr;
    if (!takeDecoded(rgba, opaque)) {
        bool cancelled = false;
        rgba = decodeRGBA(path_, decodedBefore_, nullptr, opaque, cancelled);
    }
    deferred_ = false;
    // The header gave the size the picture has been laid out with; pixels of another size are not it.
    if (rgba && (rgba->w != width_ || rgba->h != height_)) {
        SDL_FreeSurface(rgba);
        rgba = nullptr;
    }
    // Remembered as decoded, it was not checked again before the game: say why it draws nothing.
    if (!rgba && decodedBefore_)
        logLine(LogPriority::WARN, "picture",
                path_ + " no longer decodes as it did in an earlier run; it is drawn as nothing");
    surface_ = rgba;
    opaque_ = opaque;
    return surface_ != nullptr;
}

bool Texture2D::takeDecoded(SDL_Surface*& rgba, bool& opaque) const {
    Background& b = background();
    std::unique_lock<std::mutex> lock(b.mutex);
    switch (decodeState_) {
        case Background::NONE:
            return false;
        case Background::WAITING:
            // Not started: decoded here and now, by the thread that needs it.
            b.queue.erase(std::find(b.queue.begin(), b.queue.end(), this));
            decodeState_ = Background::NONE;
            return false;
        case Background::RUNNING:
            b.changed.wait(lock, [this] { return decodeState_ != Background::RUNNING; });
            if (decodeState_ != Background::DONE) return false;
            break;
        case Background::DONE:
            break;
    }
    rgba = decodedSurface_;
    opaque = decodedOpaque_;
    decodedSurface_ = nullptr;
    decodeState_ = Background::NONE;
    b.finished.fetch_sub(1, std::memory_order_relaxed);
    return true;
}

void Texture2D::forgetDecode() {
    Background& b = background();
    std::unique_lock<std::mutex> lock(b.mutex);
    if (decodeState_ == Background::WAITING) b.queue.erase(std::find(b.queue.begin(), b.queue.end(), this));
    if (decodeState_ == Background::RUNNING) {
        cancelDecode_ = true;
        b.changed.wait(lock, [this] { return decodeState_ != Background::RUNNING; });
        cancelDecode_ = false;
    }
    if (decodeState_ == Background::DONE) b.finished.fetch_sub(1, std::memory_order_relaxed);
    if (decodedSurface_) SDL_FreeSurface(decodedSurface_);
    decodedSurface_ = nullptr;
    decodeState_ = Background::NONE;
}

namespace {
// The cores this program may run on (fewer than the machine's when it is pinned to some), at most 8.
int decodingThreads(int threads) {
    if (threads > 0) return threads;
    unsigned cores = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = unsigned(CPU_COUNT(&allowed));
    return int(std::min(8u, std::max(1u, cores)));
}
}  // namespace

std::vector<std::string> Texture2D::decodeDeferred(int threads) {
    return decodeNow(threads, false);
}

std::vector<std::string> Texture2D::decodeUnproven(int threads) {
    std::vector<std::string> failed = decodeNow(threads, true);
    // The main thread goes on building the game meanwhile: one core fewer.
    startBackgroundDecoding(std::max(1, decodingThreads(threads) - 1));
    return failed;
}

std::vector<std::string> Texture2D::decodeNow(int threads, bool unprovenOnly) {
    std::vector<Texture2D*> pending;
    for (Texture2D* texture : liveTextures())
        if (texture->deferred_ && !(unprovenOnly && texture->decodedBefore_)) pending.push_back(texture);
    std::vector<std::string> failed;
    if (pending.empty()) return failed;
    // The largest first, so that no thread starts a large picture when the others are nearly done (the
    // order of the set is no order at all).
    std::sort(pending.begin(), pending.end(), [](const Texture2D* a, const Texture2D* b) {
        const long areaA = long(a->width_) * a->height_, areaB = long(b->width_) * b->height_;
        return areaA != areaB ? areaA > areaB : a->path_ < b->path_;
    });
    // The library is loaded and its decoders set up once here, so that the threads below only use them.
    std::string error;
    ImageLibrary::load(error);
    threads = std::min(decodingThreads(threads), int(pending.size()));
    // Each picture is decoded by exactly one thread; nothing else touches them until all are joined.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < pending.size(); i = next++) pending[i]->ensurePixels();
    };
    std::vector<std::thread> workers;
    // A decoder that fails sets SDL's error text in its thread's storage, which SDL frees only for threads
    // it made itself: each worker frees its own before it ends.
    for (int i = 1; i < threads; ++i)
        workers.emplace_back([&work] {
            work();
            SDL_TLSCleanup();
        });
    work();
    for (std::thread& worker : workers) worker.join();
    for (Texture2D* texture : pending)
        if (!texture->surface_) failed.push_back(texture->path_);
    return failed;
}

void Texture2D::startBackgroundDecoding(int threads) {
    Background& b = background();
    std::lock_guard<std::mutex> lock(b.mutex);
    std::vector<Texture2D*> pending;
    for (Texture2D* texture : liveTextures())
        if (texture->deferred_ && texture->decodeState_ == Background::NONE) pending.push_back(texture);
    if (pending.empty()) return;
    // Taken from the back: the largest first.
    std::sort(pending.begin(), pending.end(), [](const Texture2D* a, const Texture2D* b) {
        const long areaA = long(a->width_) * a->height_, areaB = long(b->width_) * b->height_;
        return areaA != areaB ? areaA < areaB : a->path_ > b->path_;
    });
    for (Texture2D* texture : pending) texture->decodeState_ = Background::WAITING;
    b.queue.insert(b.queue.begin(), pending.begin(), pending.end());
    b.started = true;
    for (int i = b.active; i < std::min(threads, int(b.queue.size())); ++i) {
        ++b.active;
        b.threads.emplace_back([&b] { b.work(); });
    }
}

void Texture2D::stopDecoding() {
    background().stop();
}

void Texture2D::takeBackgroundDecodes(Renderer& renderer) {
    Background& b = background();
    if (b.finished.load(std::memory_order_relaxed) == 0) return;
    std::vector<Texture2D*> done;
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        for (Texture2D* texture : liveTextures())
            if (texture->decodeState_ == Background::DONE) done.push_back(texture);
    }
    // About a millisecond or two of a frame's time: at least one picture, then up to half a million
    // pixels.
    constexpr long PIXELS_PER_FRAME = 512L * 1024L;
    long pixels = 0;
    for (Texture2D* texture : done) {
        if (pixels > 0 && pixels + long(texture->width_) * texture->height_ > PIXELS_PER_FRAME) continue;
        pixels += long(texture->width_) * texture->height_;
        texture->getSDLTexture(renderer);
    }
}

Texture2D* Texture2D::createWithRGBA(const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    SDL_LockSurface(surface);
    // Row by row, because the surface's pitch may be more than width * 4 while the incoming rows
    // are packed.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch,
                    rgba + size_t(y) * width * 4, size_t(width) * 4);
    SDL_UnlockSurface(surface);
    return createWithSurface(surface);
}

Texture2D* Texture2D::createWithARGB(Renderer& renderer, const uint32_t* argb, int width, int height) {
    if (!argb || width <= 0 || height <= 0) return nullptr;
    SDL_Renderer* sdl = renderer.getSDLRenderer();
    const size_t count = size_t(width) * size_t(height);
    bool opaque = true;
    for (size_t i = 0; i < count && opaque; ++i) opaque = (argb[i] >> 24) == 255;
    if (sdl && renderer.isSoftware() && renderer.getPixelFormat() == SDL_PIXELFORMAT_ARGB8888) {
        SDL_Texture* made =
            SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (made && SDL_UpdateTexture(made, nullptr, argb, width * 4) == 0) {
            Texture2D* texture = new Texture2D();
            texture->texture_ = made;
            texture->textureRenderer_ = sdl;
            texture->pixelsOnTexture_ = true;
            texture->opaque_ = opaque;
            texture->width_ = width;
            texture->height_ = height;
            SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
            liveTextures().insert(texture);
            texture->autorelease();
            return texture;
        }
        if (made) SDL_DestroyTexture(made);
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    SDL_LockSurface(surface);
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch,
                    argb + size_t(y) * width, size_t(width) * 4);
    SDL_UnlockSurface(surface);
    return createWithSurface(surface);
}

Texture2D* Texture2D::createStreaming() {
    // Width and height stay 0 and there is no texture until the first updateStreaming succeeds in
    // making one.
    Texture2D* texture = new Texture2D();
    texture->streaming_ = true;
    liveTextures().insert(texture);
    texture->autorelease();
    return texture;
}

bool Texture2D::isStreamedOn(const Renderer& renderer) const {
    return streaming_ && texture_ && textureRenderer_ == renderer.getSDLRenderer();
}

bool Texture2D::updateStreaming(Renderer& renderer, const uint32_t* argb, int width, int height, int pitch) {
    SDL_Renderer* sdl = renderer.getSDLRenderer();
    if (!streaming_ || !sdl || !argb || width <= 0 || height <= 0) return false;
    if (!texture_ || textureRenderer_ != sdl || width > width_ || height > height_) {
        int w = width, h = height;
        if (texture_ && textureRenderer_ == sdl) {
            // It only grows, and with room to spare, so that a text a little longer than the last one
            // fits as it is.
            w = std::max(w, width_);
            h = std::max(h, height_);
        }
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        textureRenderer_ = nullptr;
        // Rounded up to multiples of 32 and 16: a 100x20 text gets 128x32. A later 130x10 one asks
        // for 130x32 and gets 160x32.
        w = (w + 31) / 32 * 32;
        h = (h + 15) / 16 * 16;
        texture_ = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!texture_) {
            width_ = height_ = 0;
            return false;
        }
        textureRenderer_ = sdl;
        width_ = w;
        height_ = h;
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture_, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    const SDL_Rect area{0, 0, std::min(width, width_), std::min(height, height_)};
    return SDL_UpdateTexture(texture_, &area, argb, pitch) == 0;
}

bool Texture2D::writePNG(const std::string& path, const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0 || path.empty()) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    std::string error;
    const bool ok = writePngFile(surface, path, error);
    SDL_FreeSurface(surface);
    return ok;
}

Texture2D::~Texture2D() {
    forgetDecode();
    liveTextures().erase(this);
    dropCopies();
    if (texture_) SDL_DestroyTexture(texture_);
    if (surface_) SDL_FreeSurface(surface_);
}

bool Texture2D::lockRows(const uint8_t*& pixels, int& pitch, bool& argb) const {
    if (!ensurePixels()) return false;
    if (surface_) {
        pixels = static_cast<const uint8_t*>(surface_->pixels);
        pitch = surface_->pitch;
        argb = false;
        return true;
    }
    // The software renderer's texture is its pixels: locking it hands them over as they are.
    void* locked = nullptr;
    if (!texture_ || SDL_LockTexture(texture_, nullptr, &locked, &pitch) != 0) return false;
    pixels = static_cast<const uint8_t*>(locked);
    argb = true;
    return true;
}

void Texture2D::releaseRows() const {
    if (!surface_ && pixelsOnTexture_ && texture_) SDL_UnlockTexture(texture_);
}

void Texture2D::takePixelsBack() {
    if (!pixelsOnTexture_) return;
    const uint8_t* pixels = nullptr;
    int pitch = 0;
    bool argb = false;
    SDL_Surface* rgba = nullptr;
    if (texture_ && lockRows(pixels, pitch, argb)) {
        rgba = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
        if (rgba && SDL_ConvertPixels(width_, height_, SDL_PIXELFORMAT_ARGB8888, pixels, pitch,
                                      SDL_PIXELFORMAT_RGBA32, rgba->pixels, rgba->pitch) != 0) {
            SDL_FreeSurface(rgba);
            rgba = nullptr;
        }
        releaseRows();
    }
    pixelsOnTexture_ = false;
    surface_ = rgba;
    // A picture from a file that could not be read back is decoded again when next needed.
    if (!surface_ && !path_.empty()) deferred_ = true;
}

uint8_t Texture2D::alphaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* pixels = nullptr;
    int pitch = 0;
    bool argb = false;
    if (!lockRows(pixels, pitch, argb)) return 0;
    const uint8_t* row = pixels + size_t(y) * size_t(pitch);
    // RGBA bytes, or an ARGB word whose alpha is its top byte.
    const uint8_t alpha =
        argb ? uint8_t(reinterpret_cast<const uint32_t*>(row)[x] >> 24) : row[size_t(x) * 4 + 3];
    releaseRows();
    return alpha;
}

SDL_Texture* Texture2D::getSDLTexture(Renderer& renderer) {
    SDL_Renderer* sdl = renderer.getSDLRenderer();
    if (texture_ && textureRenderer_ == sdl) return texture_;
    if (streaming_) return nullptr;  // its pixels come only through updateStreaming
    dropCopies();
    takePixelsBack();  // from the texture of the renderer it was on
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    textureRenderer_ = nullptr;
    if (!ensurePixels() || !surface_ || !sdl) return nullptr;
    // In the renderer's own format, so that every copy onto the target is a straight one. The software
    // renderer's texture can be locked to read its pixels (streaming), so the picture's own copy goes.
    const uint32_t format = renderer.getPixelFormat();
    const bool holdsPixels = renderer.isSoftware() && format == SDL_PIXELFORMAT_ARGB8888;
    if (holdsPixels) {
        // Converted straight into the texture's own pixels.
        texture_ = SDL_CreateTexture(sdl, format, SDL_TEXTUREACCESS_STREAMING, width_, height_);
        void* pixels = nullptr;
        int pitch = 0;
        if (texture_ && SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
            const bool converted =
                SDL_ConvertPixels(width_, height_, SDL_PIXELFORMAT_RGBA32, surface_->pixels, surface_->pitch,
                                  format, pixels, pitch) == 0;
            SDL_UnlockTexture(texture_);
            if (!converted) {
                SDL_DestroyTexture(texture_);
                texture_ = nullptr;
            }
        } else if (texture_) {
            SDL_DestroyTexture(texture_);
            texture_ = nullptr;
        }
    }
    SDL_Surface* native = texture_ ? nullptr : SDL_ConvertSurfaceFormat(surface_, format, 0);
    if (native) {
        texture_ = SDL_CreateTexture(sdl, format,
                                     holdsPixels ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                     native->w, native->h);
        if (texture_ && SDL_UpdateTexture(texture_, nullptr, native->pixels, native->pitch) != 0) {
            SDL_DestroyTexture(texture_);
            texture_ = nullptr;
        }
        SDL_FreeSurface(native);
    }
    if (texture_ && holdsPixels) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
        pixelsOnTexture_ = true;
    }
    if (!texture_) texture_ = SDL_CreateTextureFromSurface(sdl, surface_);
    if (!texture_) return nullptr;
    textureRenderer_ = sdl;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return texture_;
}

void Texture2D::dropCopies() {
    for (ScaledCopy& copy : copies_) {
        // Copies are on loan, so they return to the renderer recorded with them rather than being
        // destroyed here.
        if (copy.texture) copy.renderer->giveBackCopyTexture(copy.texture);
        copy.texture = nullptr;
    }
    // A zero width marks an entry as empty, so after this each size has to be asked for twice
    // again.
    for (ScaledCopy& miss : misses_) miss = ScaledCopy{};
}

bool Texture2D::readPixels(const SDL_Rect& fromRect, int flip, std::vector<uint32_t>& pixels) const {
    if (fromRect.x < 0 || fromRect.y < 0 || fromRect.x + fromRect.w > width_ ||
        fromRect.y + fromRect.h > height_ || fromRect.w <= 0 || fromRect.h <= 0)
        return false;
    const uint8_t* source = nullptr;
    int pitch = 0;
    bool argb = false;
    if (!lockRows(source, pitch, argb)) return false;
    pixels.resize(size_t(fromRect.w) * size_t(fromRect.h));
    for (int y = 0; y < fromRect.h; ++y) {
        const int sy = (flip & SDL_FLIP_VERTICAL) ? fromRect.y + fromRect.h - 1 - y : fromRect.y + y;
        const uint8_t* row = source + size_t(sy) * size_t(pitch);
        uint32_t* out = &pixels[size_t(y) * size_t(fromRect.w)];
        for (int x = 0; x < fromRect.w; ++x) {
            const int sx = (flip & SDL_FLIP_HORIZONTAL) ? fromRect.x + fromRect.w - 1 - x : fromRect.x + x;
            if (argb) {
                out[x] = reinterpret_cast<const uint32_t*>(row)[sx];
            } else {
                const uint8_t* p = row + size_t(sx) * 4;  // RGBA bytes
                out[x] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
        }
    }
    releaseRows();
    return true;
}

SDL_Texture* Texture2D::takeMirrored(Renderer& renderer, const SDL_Rect& fromRect, int flip) {
    // Mirrored pixel for pixel into a kept texture of the renderer's, through storage kept for it.
    std::vector<uint32_t>& pixels = passingPixels();
    if (!readPixels(fromRect, flip, pixels)) return nullptr;
    // May be larger than asked, so only the top-left area is written and callers must draw from
    // that area alone.
    SDL_Texture* mirrored = renderer.takeCopyTexture(fromRect.w, fromRect.h);
    const SDL_Rect area{0, 0, fromRect.w, fromRect.h};
    if (!mirrored || SDL_UpdateTexture(mirrored, &area, pixels.data(), fromRect.w * 4) != 0) {
        if (mirrored) renderer.giveBackCopyTexture(mirrored);
        return nullptr;
    }
    SDL_SetTextureScaleMode(mirrored, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return mirrored;
}

SDL_Texture* Texture2D::drawScaledCopy(Renderer& renderer, SDL_Texture* original, const int source[4],
                                       int width, int height, int flip, const Color4B& tint) {
    SDL_Renderer* sdl = renderer.getSDLRenderer();
    // A mirrored copy is scaled from a mirrored picture (mirrored here, pixel for pixel), so that it
    // lands exactly where the unmirrored one would.
    SDL_Texture* from = original;
    SDL_Rect fromRect{source[0], source[1], source[2], source[3]};
    SDL_Texture* mirrored = nullptr;
    if (flip != 0) {
        mirrored = takeMirrored(renderer, fromRect, flip);
        if (!mirrored) return nullptr;
        from = mirrored;
        fromRect = SDL_Rect{0, 0, fromRect.w, fromRect.h};
    }
    // At the top-left of a kept texture at least this large (one given back by another copy, or made).
    SDL_Texture* made = renderer.takeCopyTexture(width, height);
    if (!made) {
        if (mirrored) renderer.giveBackCopyTexture(mirrored);
        return nullptr;
    }
    // The target is put back after the copy whether or not it worked, so a frame being drawn
    // carries on where it was.
    SDL_Texture* previousTarget = SDL_GetRenderTarget(sdl);
    SDL_SetRenderTarget(sdl, made);
    // Blending is off so that the fill replaces old pixels with transparent ones; a kept texture
    // may still hold a previous copy.
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    const SDL_Rect area{0, 0, width, height};
    SDL_RenderFillRect(sdl, &area);
    // The scaled pixels themselves (alpha included), as a scaled copy onto the target would sample them,
    // with the tint multiplied in.
    const SDL_Rect to{0, 0, width, height};
    const bool drawn = renderer.copyScaled(from, fromRect, to, tint);
    SDL_SetRenderTarget(sdl, previousTarget);
    // The original is shared with ordinary drawing, so it goes back to plain blending with no
    // tint, whatever the scaling set on it.
    SDL_SetTextureBlendMode(original, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(original, 255, 255, 255);
    SDL_SetTextureAlphaMod(original, 255);
    if (mirrored) {
        SDL_SetTextureScaleMode(mirrored, SDL_ScaleModeNearest);
        renderer.giveBackCopyTexture(mirrored);
    }
    if (!drawn) {
        renderer.giveBackCopyTexture(made);
        return nullptr;
    }
    return made;
}

SDL_Texture* Texture2D::getScaledCopy(Renderer& renderer, const int source[4], int width, int height,
                                      int flip, const Color4B& tint) {
    if (streaming_ || !scaledCopiesEnabled || width <= 0 || height <= 0 ||
        long(width) * height > MAX_COPY_PIXELS)
        return nullptr;
    SDL_Texture* original = getSDLTexture(renderer);
    if (!original) return nullptr;
    ++useCount_;
    auto same = [&](const ScaledCopy& c) {
        return c.width == width && c.height == height && c.flip == flip && c.tint == tint &&
               c.source[0] == source[0] && c.source[1] == source[1] && c.source[2] == source[2] &&
               c.source[3] == source[3];
    };
    for (ScaledCopy& copy : copies_) {
        if (copy.texture && same(copy)) {
            copy.lastUsed = useCount_;
            copy.lastFrame = renderer.getDrawnFrames();
            return copy.texture;
        }
    }
    // A size seen once may be a step of an animation; one asked for again is kept.
    bool seen = false;
    for (ScaledCopy& miss : misses_) {
        if (miss.width > 0 && same(miss)) {
            seen = true;
            miss = ScaledCopy{};
        }
    }
    if (!seen) {
        misses_[nextMiss_] = ScaledCopy{
            {source[0], source[1], source[2], source[3]}, width, height, flip, tint, nullptr, 0, nullptr, 0};
        nextMiss_ = (nextMiss_ + 1) % (sizeof(misses_) / sizeof(misses_[0]));
        return nullptr;
    }
    SDL_Texture* made = nullptr;
    // Scaled from the picture's own pixels through the renderer's staging textures, when it can.
    const SDL_Rect sourceRect{source[0], source[1], source[2], source[3]};
    if (renderer.getPixelFormat() == SDL_PIXELFORMAT_ARGB8888 &&
        readPixels(sourceRect, flip, passingPixels())) {
        made = renderer.takeCopyTexture(width, height);
        if (made && !renderer.scaleInto(made, passingPixels().data(), sourceRect.w, sourceRect.h, width,
                                        height, smooth_, tint)) {
            renderer.giveBackCopyTexture(made);
            made = nullptr;
        }
    }
    if (!made) made = drawScaledCopy(renderer, original, source, width, height, flip, tint);
    if (!made) return nullptr;
    ScaledCopy* slot = &copies_[0];
    for (ScaledCopy& copy : copies_) {
        if (!copy.texture) {
            slot = &copy;
            break;
        }
        if (copy.lastUsed < slot->lastUsed) slot = &copy;
    }
    if (slot->texture) slot->renderer->giveBackCopyTexture(slot->texture);
    *slot = ScaledCopy{{source[0], source[1], source[2], source[3]},
                       width,
                       height,
                       flip,
                       tint,
                       made,
                       useCount_,
                       &renderer,
                       renderer.getDrawnFrames()};
    return made;
}

void Texture2D::prepareAll(Renderer& renderer) {
    // Room for a screenful, so that mirroring a picture in a drawn frame only writes into it.
    const Size size = renderer.getSize();
    passingPixels().reserve(size_t(std::max(0.0f, size.width)) * size_t(std::max(0.0f, size.height)));
    // Pictures handed to the background decoding are put on the renderer a few a frame as they are done
    // (or when first drawn, whichever comes first), not waited for here; the others are decoded now.
    if (!background().started) decodeDeferred();
    for (Texture2D* texture : liveTextures())
        if (texture->surface_ && !texture->streaming_) texture->getSDLTexture(renderer);
}

void Texture2D::dropIdleCopies(Renderer& renderer, uint64_t idleFrames) {
    const uint64_t now = renderer.getDrawnFrames();
    for (Texture2D* texture : liveTextures())
        for (ScaledCopy& copy : texture->copies_)
            if (copy.texture && copy.renderer == &renderer && now > copy.lastFrame + idleFrames) {
                renderer.giveBackCopyTexture(copy.texture);
                copy.texture = nullptr;
            }
}

void Texture2D::dropRendererCopies(SDL_Renderer* renderer) {
    for (Texture2D* texture : liveTextures()) {
        if (texture->textureRenderer_ == renderer) texture->dropCopies();
        if (texture->texture_ && texture->textureRenderer_ == renderer) {
            texture->takePixelsBack();
            SDL_DestroyTexture(texture->texture_);
            texture->texture_ = nullptr;
            texture->textureRenderer_ = nullptr;
        }
    }
}

}  // namespace engine
