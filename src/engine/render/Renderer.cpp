#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/node/Director.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
uint64_t nextGeneration = 1;
bool shortcuts = true;
// The least alpha a pixel of a picture drawn over opaque content comes out with.
constexpr uint8_t NEARLY_OPAQUE = 250;

SDL_BlendMode toSDL(BlendMode blend) {
    switch (blend) {
        case BlendMode::ADDITIVE:
            return SDL_BLENDMODE_ADD;
        case BlendMode::MULTIPLY:
            return SDL_BLENDMODE_MOD;
        case BlendMode::NONE:
            return SDL_BLENDMODE_NONE;
        case BlendMode::ALPHA:
        default:
            return SDL_BLENDMODE_BLEND;
    }
}

struct Bounds {
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    bool empty() const { return maxX < minX || maxY < minY; }
    void add(float x, float y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
};
}  // namespace

struct Renderer::Impl {
    SDL_Renderer* renderer = nullptr;
    int width = 0;
    int height = 0;
    std::vector<SDL_Vertex> vertices;
    struct Layer {
        SDL_Texture* texture;
        Bounds bounds;  // SDL pixel coordinates touched by geometry
    };
    std::vector<Layer> active;  // nested layers being drawn into
    // Ended layers waiting to be composited, by id (a handful at most; a vector keeps the frame free of
    // allocations once its capacity is reached).
    std::vector<std::pair<int, Layer>> finished;
    // Freed layers kept for reuse, each with the area drawn into it: a clipping node needs two
    // full-size layers every frame, and making (and zeroing) new ones each time costs more than the
    // drawing itself.
    std::vector<Layer> spare;
    // Two: what a clipping node drawn every frame needs (its content and its stencil); a third, nested
    // around them while a picture of the clipped result is made once, is not kept (each is as large as
    // the output).
    static constexpr size_t MAX_SPARE_LAYERS = 2;
    int nextLayerId = 1;
    SDL_Texture* composite = nullptr;  // streaming texture for masked results
    // Transparent pixels, an output's side long: what goes just beyond the masked result in `composite`.
    std::vector<uint32_t> transparent;
    // The software renderer blends a translucent filled triangle through a temporary surface of its
    // own, and scales a blended picture through two: each draw would allocate. Filled triangles are
    // drawn textured from a white picture instead, and scaled pictures are first scaled into a kept
    // screen-sized picture, then blended from it unscaled (the same pixels either way).
    bool software = false;
    struct CopyTexture {
        SDL_Texture* texture;
        int width, height;
        bool taken;
        bool kept;         // made with the renderer: never destroyed before it
        uint64_t lastUse;  // the drawn frame it was last taken or given back in
    };
    // Textures for scaled copies; given-back ones wait for the next copy that fits. Each is made when a
    // copy first needs it, about the copy's size, and kept for the next ones.
    std::vector<CopyTexture> copyTextures;
    static constexpr size_t MAX_COPY_TEXTURES = 96;
    SDL_Texture* white = nullptr;  // 4 x 4 opaque white, sampled nearest
    // Kept scaled pictures, drawing targets: one for each way of copying from them (tinted or not,
    // translucent or not, blended or overwriting), since the software renderer works out its copying
    // afresh (and allocates) whenever a picture is copied another way than last time. Each is as large as
    // the largest picture drawn through it so far (at most the output's size), made larger when needed.
    static constexpr int SCRATCH_KINDS = 8;
    struct Grown {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t lastUse = 0;  // the drawn frame it was last used in
        // The largest it has been: made again after being idle, it is made that large at once (what
        // needed it, a banner growing, comes back the same way).
        int largestWidth = 0, largestHeight = 0;
    };
    // What drawing needs only now and then (the targets of scaling, textures for copies no longer kept)
    // is freed once it has not been used for this many drawn frames, so that what making the first
    // frames took does not stay for good; layers and the pixels read back from them (each as large as
    // the output, used every frame only by a clipping node drawn every frame) sooner.
    static constexpr uint64_t IDLE_FRAMES = 60;
    static constexpr uint64_t IDLE_LAYER_FRAMES = 10;
    uint64_t frame = 0;          // drawn frames so far
    uint64_t lastLayerUse = 0;   // the drawn frame a layer was last begun in
    uint64_t lastPixelsUse = 0;  // ... the pixel buffers below were last used in
    void releaseIdle();
    // What is freed for being idle (and a texture outgrown or beyond the kept number) waits here, the
    // largest first to go once the pool is over its budget, for the next texture or pixel buffer it fits:
    // drawing that comes back now and then (a banner's shape baked again, a copy made again) takes it
    // instead of asking the heap. Only the software renderer's textures are pooled (elsewhere a copy
    // must be exactly its size).
    struct Pooled {
        SDL_Texture* texture = nullptr;  // or, when null, `pixels`
        std::vector<uint8_t> pixels;
        uint32_t format = 0;
        int access = 0;
        int width = 0, height = 0;
        size_t bytes = 0;
    };
    std::vector<Pooled> pool;
    size_t pooledBytes = 0;
    // One output's worth: room for the copies and scaling targets that come back now and then, or for
    // one layer; every byte of it may add to the program's peak memory.
    size_t poolBudget() const { return size_t(std::max(0, width)) * size_t(std::max(0, height)) * 4; }
    static constexpr size_t MAX_POOLED = 64;
    bool scaleModeKnown = false;
    SDL_ScaleMode freshScaleMode = SDL_ScaleModeNearest;  // what SDL gives a texture it makes
    // Over its budget or its number, the pool drops its largest entries first (a new one too): one
    // large buffer would otherwise push out many small ones, which come back more often.
    void dropLargestPooled() {
        auto largest = std::max_element(pool.begin(), pool.end(),
                                        [](const Pooled& a, const Pooled& b) { return a.bytes < b.bytes; });
        if (largest->texture) SDL_DestroyTexture(largest->texture);
        pooledBytes -= largest->bytes;
        pool.erase(largest);
    }
    void addPooled(Pooled entry) {
        if (!software || entry.bytes == 0 || entry.bytes > poolBudget()) {
            if (entry.texture) SDL_DestroyTexture(entry.texture);
            return;
        }
        // Room for it within the reserved number first, so that adding never grows the list.
        while (pool.size() >= MAX_POOLED) dropLargestPooled();
        pooledBytes += entry.bytes;
        pool.push_back(std::move(entry));
        while (!pool.empty() && pooledBytes > poolBudget()) dropLargestPooled();
    }
    // Destroys `texture` into the pool.
    void release(SDL_Texture* texture) {
        if (!texture) return;
        Pooled entry;
        entry.texture = texture;
        SDL_QueryTexture(texture, &entry.format, &entry.access, &entry.width, &entry.height);
        entry.bytes = size_t(std::max(0, entry.width)) * size_t(std::max(0, entry.height)) * 4;
        addPooled(std::move(entry));
    }
    // Frees `pixels` into the pool.
    void release(std::vector<uint8_t>& pixels) {
        if (pixels.capacity() == 0) return;
        Pooled entry;
        entry.bytes = pixels.capacity();
        entry.pixels.swap(pixels);
        addPooled(std::move(entry));
    }
    // Whether a pooled buffer of `had` bytes is not much larger than the `asked` ones: taking a larger
    // one would hold it in a small part while a part it fits makes another.
    static bool fits(size_t had, size_t asked) { return had >= asked && had <= 4 * asked + 128 * 128 * 4; }
    // A texture of `format` and `access` at least `w` x `h` pixels large and not much larger (exactly,
    // when `exact`) from the pool, else a new one exactly that large; its size goes to `madeW` and
    // `madeH`. It comes as SDL makes one: blended when its format has alpha, untinted, scaled the
    // default way (its pixels are what they were).
    bool madeFromPool = false;  // whether the last texture make gave came from the pool
    SDL_Texture* make(uint32_t format, int access, int w, int h, bool exact, int& madeW, int& madeH) {
        Pooled* best = nullptr;
        for (Pooled& entry : pool)
            if (entry.texture && entry.format == format && entry.access == access && entry.width >= w &&
                entry.height >= h && (!exact || (entry.width == w && entry.height == h)) &&
                fits(entry.bytes, size_t(w) * size_t(h) * 4) && (!best || entry.bytes < best->bytes))
                best = &entry;
        if (best) {
            SDL_Texture* texture = best->texture;
            madeW = best->width;
            madeH = best->height;
            pooledBytes -= best->bytes;
            pool.erase(pool.begin() + (best - pool.data()));
            SDL_SetTextureBlendMode(
                texture, SDL_ISPIXELFORMAT_ALPHA(format) ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(texture, 255);
            SDL_SetTextureScaleMode(texture, freshScaleMode);
            madeFromPool = true;
            return texture;
        }
        madeFromPool = false;
        SDL_Texture* made = SDL_CreateTexture(renderer, format, access, w, h);
        if (made && !scaleModeKnown) {
            scaleModeKnown = SDL_GetTextureScaleMode(made, &freshScaleMode) == 0;
        }
        madeW = w;
        madeH = h;
        return made;
    }
    // Room for `bytes` in `pixels`: a pooled buffer large enough when it has too little (its own then
    // goes to the pool).
    void reserve(std::vector<uint8_t>& pixels, size_t bytes) {
        if (pixels.capacity() >= bytes) return;
        Pooled* best = nullptr;
        for (Pooled& entry : pool)
            if (!entry.texture && fits(entry.bytes, bytes) && (!best || entry.bytes < best->bytes))
                best = &entry;
        if (!best) return;
        std::vector<uint8_t> taken;
        taken.swap(best->pixels);
        pooledBytes -= best->bytes;
        pool.erase(pool.begin() + (best - pool.data()));
        release(pixels);
        pixels.swap(taken);
    }
    Grown scratch[SCRATCH_KINDS] = {};
    // A texture of `access` at least `w` x `h` pixels large (and at most the output's size) in `grown`:
    // the one there when it is large enough, else a new one (the old destroyed; its pixels are not kept).
    SDL_Texture* grow(Grown& grown, int access, int w, int h) {
        w = std::max(1, w);
        h = std::max(1, h);
        grown.lastUse = frame;
        if (grown.texture && grown.width >= w && grown.height >= h) return grown.texture;
        // Room to spare, so that a picture a little larger than the last does not make another: a side
        // that grows grows by half at least (a banner growing over two seconds makes two, not one every
        // 64 pixels), and never smaller than the largest it was (made again after being idle, for a
        // banner that grows again as the last one did).
        auto side = [](int asked, int had, int largest, int limit) {
            const int grownBy = had > 0 && asked > had ? had + had / 2 : 0;
            return std::min(std::max(1, limit), std::max({had, largest, grownBy, (asked + 63) / 64 * 64}));
        };
        const int newW = side(w, grown.width, grown.largestWidth, width);
        const int newH = side(h, grown.height, grown.largestHeight, height);
        if (newW < w || newH < h) return nullptr;
        int madeW = 0, madeH = 0;
        SDL_Texture* made = make(SDL_PIXELFORMAT_ARGB8888, access, newW, newH, false, madeW, madeH);
        if (!made) return nullptr;
        release(grown.texture);
        grown = Grown{made,
                      madeW,
                      madeH,
                      frame,
                      std::max(grown.largestWidth, madeW),
                      std::max(grown.largestHeight, madeH)};
        return made;
    }
    // Clears the row just below and the column just right of the top-left `w` x `h` part of `texture`
    // (a drawing target larger than that part) to transparency. Drawing from that part scaled (a window
    // larger than the game) may sample one pixel beyond it, where a reused texture still holds what it
    // held before: the pixels there are then those of a new texture.
    void clearBeyond(SDL_Texture* texture, int w, int h) {
        int tw = 0, th = 0;
        if (!texture || SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0 || (tw <= w && th <= h))
            return;
        SDL_Texture* target = SDL_GetRenderTarget(renderer);
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        uint8_t r = 0, g = 0, b = 0, a = 0;
        SDL_GetRenderDrawBlendMode(renderer, &blend);
        SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
        SDL_SetRenderTarget(renderer, texture);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        const SDL_Rect below{0, h, std::min(tw, w + 1), 1}, right{w, 0, 1, std::min(th, h + 1)};
        if (h < th) SDL_RenderFillRect(renderer, &below);
        if (w < tw) SDL_RenderFillRect(renderer, &right);
        SDL_SetRenderTarget(renderer, target);
        SDL_SetRenderDrawBlendMode(renderer, blend);
        SDL_SetRenderDrawColor(renderer, r, g, b, a);
    }
    // A kept picture for drawing a `w` x `h` picture through, copied from its top-left part.
    SDL_Texture* scratchFor(int kind, int w, int h) {
        SDL_Texture* texture = grow(scratch[kind], SDL_TEXTUREACCESS_TARGET, w, h);
        clearBeyond(texture, w, h);
        return texture;
    }
    // Scaling a new copy: the picture's pixels are put in a staging texture (one for each scaling),
    // scaled from it into a kept target and read back, so that each of these is always copied the same
    // way onto the same target (the software renderer allocates otherwise). Grown like the scratch ones.
    Grown staging[2] = {};  // nearest, smooth
    Grown scaler;
    std::vector<uint8_t> scaledPixels;  // ARGB words
    int compositeW = 0, compositeH = 0;
    std::vector<uint8_t> contentPixels, maskPixels, outPixels;

    std::vector<std::pair<int, Layer>>::iterator findFinished(int id) {
        return std::find_if(finished.begin(), finished.end(),
                            [id](const auto& entry) { return entry.first == id; });
    }
    SDL_Texture* currentTarget() const { return active.empty() ? nullptr : active.back().texture; }
    void track(float x, float y) {
        if (!active.empty()) active.back().bounds.add(x, y);
    }
    // Reads `rect` of a layer as bytes B, G, R, A: the layers' own format on a little-endian machine,
    // so that the software renderer copies them as they are (converting would allocate).
    bool readRegion(SDL_Texture* texture, const SDL_Rect& rect, std::vector<uint8_t>& out) {
        lastPixelsUse = frame;
        reserve(out, size_t(rect.w) * rect.h * 4);
        out.resize(size_t(rect.w) * rect.h * 4);
        SDL_Texture* previous = SDL_GetRenderTarget(renderer);
        SDL_SetRenderTarget(renderer, texture);
        int rc = SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_BGRA32, out.data(), rect.w * 4);
        SDL_SetRenderTarget(renderer, previous);
        return rc == 0;
    }
};

void Renderer::Impl::releaseIdle() {
    auto idle = [this](uint64_t lastUse) { return frame > lastUse + IDLE_FRAMES; };
    // What is small stays though idle: a disc's copies, a piece's mirrored picture, the pixels a
    // disc is scaled through come back now and then, and keeping them costs little.
    const size_t small = poolBudget() / 64;
    auto large = [small](int w, int h) {
        return size_t(std::max(0, w)) * size_t(std::max(0, h)) * 4 > small;
    };
    if (frame > lastLayerUse + IDLE_LAYER_FRAMES) {
        for (Layer& layer : spare) release(layer.texture);
        spare.clear();
    }
    for (Grown* grown : {&scratch[0], &scratch[1], &scratch[2], &scratch[3], &scratch[4], &scratch[5],
                         &scratch[6], &scratch[7], &staging[0], &staging[1], &scaler})
        if (grown->texture && idle(grown->lastUse) && large(grown->width, grown->height)) {
            release(grown->texture);
            *grown = Grown{nullptr, 0, 0, 0, grown->largestWidth, grown->largestHeight};
        }
    copyTextures.erase(
        std::remove_if(copyTextures.begin(), copyTextures.end(),
                       [&](const CopyTexture& copy) {
                           if (copy.taken || !idle(copy.lastUse) || !large(copy.width, copy.height))
                               return false;
                           release(copy.texture);
                           return true;
                       }),
        copyTextures.end());
    if (frame > lastPixelsUse + IDLE_LAYER_FRAMES) {
        for (std::vector<uint8_t>* pixels : {&contentPixels, &maskPixels, &outPixels, &scaledPixels})
            if (pixels->capacity() > small) release(*pixels);
        release(composite);
        composite = nullptr;
        compositeW = compositeH = 0;
    }
}

// Two triangles of one colour that exactly cover an axis-aligned rectangle are filled as a rectangle,
// which the software renderer does far faster than triangles.
bool Renderer::fillAsRect(const std::vector<SDL_Vertex>& v, bool opaque, BlendMode blend) {
    float minX = v[0].position.x, maxX = minX, minY = v[0].position.y, maxY = minY;
    for (const SDL_Vertex& p : v) {
        if (p.color.r != v[0].color.r || p.color.g != v[0].color.g || p.color.b != v[0].color.b ||
            p.color.a != v[0].color.a)
            return false;
        minX = std::min(minX, p.position.x);
        maxX = std::max(maxX, p.position.x);
        minY = std::min(minY, p.position.y);
        maxY = std::max(maxY, p.position.y);
    }
    for (const SDL_Vertex& p : v)
        if ((p.position.x != minX && p.position.x != maxX) || (p.position.y != minY && p.position.y != maxY))
            return false;
    auto area = [&](int i) {
        const SDL_FPoint &a = v[size_t(i)].position, &b = v[size_t(i) + 1].position,
                         &c = v[size_t(i) + 2].position;
        return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    };
    float rectArea = (maxX - minX) * (maxY - minY);
    if (rectArea <= 0.0f || std::fabs(area(0) + area(3) - rectArea) > rectArea * 1e-4f) return false;
    if (area(0) <= 0.0f || area(3) <= 0.0f) return false;
    SDL_SetRenderDrawBlendMode(impl_->renderer,
                               opaque && blend == BlendMode::ALPHA ? SDL_BLENDMODE_NONE : toSDL(blend));
    SDL_SetRenderDrawColor(impl_->renderer, v[0].color.r, v[0].color.g, v[0].color.b, v[0].color.a);
    SDL_FRect rect{minX, minY, maxX - minX, maxY - minY};
    SDL_RenderFillRectF(impl_->renderer, &rect);
    ++drawCalls_;
    return true;
}

void Renderer::setShortcutsEnabled(bool enabled) {
    shortcuts = enabled;
    Texture2D::setScaledCopiesEnabled(enabled);
}

bool Renderer::areShortcutsEnabled() {
    return shortcuts;
}

Renderer::Renderer(SDL_Renderer* renderer, const Size& sizeInPoints)
    : impl_(std::make_unique<Impl>()), size_(sizeInPoints), generation_(nextGeneration++) {
    impl_->renderer = renderer;
    // The target's own format: the window's, or the offscreen surface's (ARGB8888 both, as a rule).
    pixelFormat_ = SDL_PIXELFORMAT_ARGB8888;
    SDL_RendererInfo info;
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.num_texture_formats > 0) {
        bool hasArgb = false;
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            hasArgb = hasArgb || info.texture_formats[i] == SDL_PIXELFORMAT_ARGB8888;
        if (!hasArgb) pixelFormat_ = info.texture_formats[0];
    }
    impl_->width = int(std::lround(sizeInPoints.width));
    impl_->height = int(std::lround(sizeInPoints.height));
    impl_->software =
        renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    if (impl_->software) {
        impl_->white = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 4, 4);
        const uint32_t white[16] = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
                                    0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
                                    0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
                                    0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};
        if (impl_->white && SDL_UpdateTexture(impl_->white, nullptr, white, 16) == 0) {
            SDL_SetTextureScaleMode(impl_->white, SDL_ScaleModeNearest);
        } else if (impl_->white) {
            SDL_DestroyTexture(impl_->white);
            impl_->white = nullptr;
        }
    }
}

void Renderer::prepareKeptTextures() {
    // Made with the first drawn frame, not with the renderer: a program that never draws (stepping
    // frames only) keeps none of them. The textures for copies and the scratch, staging and scaling
    // targets are made when first needed, as large as needed, not here.
    if (!impl_->software || keptTexturesMade_) return;
    keptTexturesMade_ = true;
    impl_->copyTextures.reserve(Impl::MAX_COPY_TEXTURES);
    impl_->pool.reserve(Impl::MAX_POOLED);
    impl_->transparent.assign(size_t(std::max(0, std::max(impl_->width, impl_->height))) + 1, 0u);
}

Renderer::~Renderer() {
    for (auto& layer : impl_->active) SDL_DestroyTexture(layer.texture);
    for (auto& entry : impl_->finished) SDL_DestroyTexture(entry.second.texture);
    for (auto& layer : impl_->spare) SDL_DestroyTexture(layer.texture);
    if (impl_->composite) SDL_DestroyTexture(impl_->composite);
    if (impl_->white) SDL_DestroyTexture(impl_->white);
    Texture2D::dropRendererCopies(impl_->renderer);  // before the textures the copies were drawn into
    for (auto& copy : impl_->copyTextures) SDL_DestroyTexture(copy.texture);
    for (auto& scratch : impl_->scratch)
        if (scratch.texture) SDL_DestroyTexture(scratch.texture);
    for (auto& staging : impl_->staging)
        if (staging.texture) SDL_DestroyTexture(staging.texture);
    if (impl_->scaler.texture) SDL_DestroyTexture(impl_->scaler.texture);
    for (auto& entry : impl_->pool)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
}

size_t Renderer::getKeptBytes() const {
    auto bytes = [](int w, int h) { return size_t(std::max(0, w)) * size_t(std::max(0, h)) * 4; };
    size_t total = impl_->spare.size() * bytes(impl_->width, impl_->height);
    for (const auto& copy : impl_->copyTextures) total += bytes(copy.width, copy.height);
    for (const Impl::Grown* grown :
         {&impl_->scratch[0], &impl_->scratch[1], &impl_->scratch[2], &impl_->scratch[3], &impl_->scratch[4],
          &impl_->scratch[5], &impl_->scratch[6], &impl_->scratch[7], &impl_->staging[0], &impl_->staging[1],
          &impl_->scaler})
        if (grown->texture) total += bytes(grown->width, grown->height);
    if (impl_->composite) total += bytes(impl_->compositeW, impl_->compositeH);
    total += impl_->contentPixels.capacity() + impl_->maskPixels.capacity() + impl_->outPixels.capacity() +
             impl_->scaledPixels.capacity() + impl_->pooledBytes;
    return total;
}

size_t Renderer::getPooledBytes() const {
    return impl_->pooledBytes;
}

size_t Renderer::getPoolBudget() const {
    return impl_->poolBudget();
}

bool Renderer::isSoftware() const {
    return impl_->software;
}

SDL_Renderer* Renderer::getSDLRenderer() const {
    return impl_->renderer;
}

SDL_Texture* Renderer::takeCopyTexture(int width, int height, bool anyLarger) {
    Impl::CopyTexture* best = nullptr;
    for (auto& copy : impl_->copyTextures)
        if (!copy.taken && copy.width >= width && copy.height >= height &&
            (!best || copy.width * copy.height < best->width * best->height))
            best = &copy;
    if (best && (anyLarger || long(best->width) * best->height <= 4L * width * height + 128L * 128L)) {
        best->taken = true;
        best->lastUse = impl_->frame;
        impl_->clearBeyond(best->texture, width, height);
        return best->texture;
    }
    // On the software renderer a little larger than asked, so that it also fits copies a few pixels
    // larger (a disc's size in another window) without wasting much. Elsewhere exactly as large: a copy
    // drawn scaled (a window larger than the game) is sampled up to its edges, and beyond them in a
    // larger texture.
    const bool roomy = impl_->software && width > 0 && height > 0;
    const int w = roomy ? (width + 7) / 8 * 8 : width, h = roomy ? (height + 7) / 8 * 8 : height;
    int madeW = 0, madeH = 0;
    SDL_Texture* made = impl_->make(pixelFormat_, SDL_TEXTUREACCESS_TARGET, w, h, false, madeW, madeH);
    if (impl_->madeFromPool) impl_->clearBeyond(made, width, height);  // it holds what it held
    if (made && impl_->copyTextures.size() < Impl::MAX_COPY_TEXTURES)
        impl_->copyTextures.push_back({made, madeW, madeH, true, false, impl_->frame});
    return made;
}

void Renderer::giveBackCopyTexture(SDL_Texture* texture) {
    for (auto& copy : impl_->copyTextures)
        if (copy.texture == texture) {
            copy.taken = false;
            copy.lastUse = impl_->frame;
            return;
        }
    impl_->release(texture);  // one made beyond the kept number
}

bool Renderer::copyScaled(SDL_Texture* texture, const SDL_Rect& from, const SDL_Rect& to,
                          const Color4B& tint) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    const bool tinted = !(tint == Color4B::WHITE);
    const bool scaled = from.w != to.w || from.h != to.h;
    SDL_Texture* scratch = nullptr;
    if (tinted && scaled && impl_->software && to.w <= impl_->width && to.h <= impl_->height)
        scratch = impl_->scratchFor(
            4 | (tint.a != 255 ? 1 : 0) | (tint.r != 255 || tint.g != 255 || tint.b != 255 ? 2 : 0), to.w,
            to.h);
    if (!scratch) {
        SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(texture, tint.a);
        return SDL_RenderCopy(impl_->renderer, texture, &from, &to) == 0;
    }
    // The software renderer scales a tinted picture through two temporary surfaces: scaled untinted
    // into the kept picture instead, then tinted copying it unscaled (the same pixels).
    SDL_Texture* target = SDL_GetRenderTarget(impl_->renderer);
    SDL_SetRenderTarget(impl_->renderer, scratch);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    const SDL_Rect scaledArea{0, 0, to.w, to.h};
    bool ok = SDL_RenderCopy(impl_->renderer, texture, &from, &scaledArea) == 0;
    SDL_SetRenderTarget(impl_->renderer, target);
    SDL_SetTextureBlendMode(scratch, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(scratch, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(scratch, tint.a);
    ok = ok && SDL_RenderCopy(impl_->renderer, scratch, &scaledArea, &to) == 0;
    return ok;
}

bool Renderer::scaleInto(SDL_Texture* into, const uint32_t* argb, int fromWidth, int fromHeight, int width,
                         int height, bool smooth, const Color4B& tint) {
    if (!impl_->software || !keptTexturesMade_ || !into || !argb || fromWidth <= 0 || fromHeight <= 0 ||
        width <= 0 || height <= 0 || fromWidth > impl_->width || fromHeight > impl_->height ||
        width > impl_->width || height > impl_->height)
        return false;
    Impl::Grown& grown = impl_->staging[smooth ? 1 : 0];
    const bool fresh = !grown.texture || grown.width < fromWidth || grown.height < fromHeight;
    SDL_Texture* staging = impl_->grow(grown, SDL_TEXTUREACCESS_STATIC, fromWidth, fromHeight);
    SDL_Texture* scaler = impl_->grow(impl_->scaler, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!staging || !scaler) return false;
    if (fresh) {
        SDL_SetTextureBlendMode(staging, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(staging, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    const SDL_Rect from{0, 0, fromWidth, fromHeight}, to{0, 0, width, height};
    if (SDL_UpdateTexture(staging, &from, argb, fromWidth * 4) != 0) return false;
    SDL_Texture* target = SDL_GetRenderTarget(impl_->renderer);
    SDL_SetRenderTarget(impl_->renderer, scaler);
    bool ok = SDL_RenderCopy(impl_->renderer, staging, &from, &to) == 0;
    impl_->lastPixelsUse = impl_->frame;
    const size_t count = size_t(width) * size_t(height);
    impl_->reserve(impl_->scaledPixels, count * 4);
    impl_->scaledPixels.resize(count * 4);
    uint32_t* pixels = reinterpret_cast<uint32_t*>(impl_->scaledPixels.data());
    ok = ok && SDL_RenderReadPixels(impl_->renderer, &to, SDL_PIXELFORMAT_ARGB8888, pixels, width * 4) == 0;
    SDL_SetRenderTarget(impl_->renderer, target);
    if (!ok) return false;
    // The tint multiplied in as the software renderer's tinted copy does it.
    if (!(tint == Color4B::WHITE))
        for (size_t i = 0; i < count; ++i) {
            const uint32_t p = pixels[i];
            pixels[i] = ((p >> 24) * tint.a / 255) << 24 | (((p >> 16) & 0xff) * tint.r / 255) << 16 |
                        (((p >> 8) & 0xff) * tint.g / 255) << 8 | ((p & 0xff) * tint.b / 255);
        }
    return SDL_UpdateTexture(into, &to, pixels, width * 4) == 0;
}

Renderer* Renderer::drawingRenderer() {
    Director* director = Director::getInstanceIfExists();
    Renderer* renderer = director ? director->getRendererIfMade() : nullptr;
    if (!renderer || !renderer->hasDrawnFrames()) return nullptr;
    // Drawing now: a frame was drawn in this frame or one of the last two.
    return director->getTotalFrames() <= renderer->lastDrawnFrame_ + 2 ? renderer : nullptr;
}

void Renderer::clear(const Color4B& color) {
    // The first frame puts every picture loaded so far on the renderer, those drawn only later (a
    // goalkeeper shown for a shot) included.
    if (impl_->active.empty()) {
        if (framesDrawn_++ == 0) {
            prepareKeptTextures();
            Texture2D::prepareAll(*this);
        } else {
            Texture2D::takeBackgroundDecodes(*this);
        }
        impl_->frame = framesDrawn_;
        // Now and then, what has not been used for a while goes: copies first, then their textures.
        if (framesDrawn_ % 10 == 0) {
            Texture2D::dropIdleCopies(*this, Impl::IDLE_FRAMES);
            impl_->releaseIdle();
        }
        if (Director* director = Director::getInstanceIfExists())
            lastDrawnFrame_ = director->getTotalFrames();
    }
    SDL_SetRenderDrawColor(impl_->renderer, color.r, color.g, color.b, color.a);
    SDL_RenderClear(impl_->renderer);
    // Inside a layer, the whole layer is now drawn on.
    impl_->track(0.0f, 0.0f);
    impl_->track(float(impl_->width), float(impl_->height));
}

void Renderer::drawTriangles(const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                             Texture2D* texture, BlendMode blend) {
    if (!vertices || vertexCount < 3) return;
    SDL_Texture* sdlTexture = texture ? texture->getSDLTexture(*this) : nullptr;
    if (texture && !sdlTexture) return;
    auto& out = impl_->vertices;
    out.resize(size_t(vertexCount));
    float h = float(impl_->height);
    bool opaque = true;
    for (int i = 0; i < vertexCount; ++i) {
        opaque = opaque && vertices[i].color.a == 255;
        const Vertex& v = vertices[i];
        SDL_Vertex& s = out[size_t(i)];
        s.position.x = v.position.x;
        s.position.y = h - v.position.y;
        s.color = SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a};
        s.tex_coord.x = v.texCoord.x;
        s.tex_coord.y = v.texCoord.y;
        impl_->track(s.position.x, s.position.y);
    }
    if (!sdlTexture && !indices && vertexCount == 6 && fillAsRect(out, opaque, blend)) return;
    if (!sdlTexture && impl_->white && !(opaque && blend == BlendMode::ALPHA)) {
        // A blended fill, drawn as the white picture tinted by the vertex colours.
        for (SDL_Vertex& v : out) v.tex_coord = SDL_FPoint{0.5f, 0.5f};
        sdlTexture = impl_->white;
    }
    if (sdlTexture) {
        SDL_SetTextureBlendMode(sdlTexture, toSDL(blend));
        // Vertex colours tint the triangles; a tint left on the picture by a copy must not.
        SDL_SetTextureColorMod(sdlTexture, 255, 255, 255);
        SDL_SetTextureAlphaMod(sdlTexture, 255);
    } else {
        // Opaque shapes overwrite: the same picture, and the software renderer then fills triangles in
        // place instead of blending each one through a temporary surface.
        SDL_SetRenderDrawBlendMode(impl_->renderer,
                                   opaque && blend == BlendMode::ALPHA ? SDL_BLENDMODE_NONE : toSDL(blend));
    }
    SDL_RenderGeometry(impl_->renderer, sdlTexture, out.data(), vertexCount, indices,
                       indices ? indexCount : 0);
    ++drawCalls_;
}

void Renderer::drawTexturedQuad(Texture2D* texture, const Rect& sourceRect, const Vec2 corners[4],
                                const Color4B& color, BlendMode blend, bool flipX, bool flipY) {
    if (!texture || texture->getPixelsWide() == 0 || texture->getPixelsHigh() == 0) return;
    float w = float(texture->getPixelsWide()), h = float(texture->getPixelsHigh());
    // An axis-aligned quad (mirrored or not) is a plain copy of the picture: from a copy made at its
    // drawn size once it keeps that size, else scaled while drawing.
    const bool aligned = corners[0].y == corners[1].y && corners[2].y == corners[3].y &&
                         corners[0].x == corners[3].x && corners[1].x == corners[2].x &&
                         corners[1].x != corners[0].x && corners[3].y != corners[0].y;
    const bool upright = aligned && corners[1].x > corners[0].x && corners[3].y > corners[0].y;
    if (aligned && (shortcuts || (upright && !flipX && !flipY))) {
        SDL_Texture* sdlTexture = texture->getSDLTexture(*this);
        if (!sdlTexture) return;
        const bool mirrorX = flipX != (corners[1].x < corners[0].x);
        const bool mirrorY = flipY != (corners[3].y < corners[0].y);
        const float minX = std::min(corners[0].x, corners[1].x), maxX = std::max(corners[0].x, corners[1].x);
        const float minY = std::min(corners[0].y, corners[3].y), maxY = std::max(corners[0].y, corners[3].y);
        SDL_Rect source{int(std::lround(sourceRect.getMinX())), int(std::lround(sourceRect.getMinY())),
                        int(std::lround(sourceRect.size.width)), int(std::lround(sourceRect.size.height))};
        // Whole pixels: an unscaled picture then takes the software renderer's plain blit.
        int left = int(std::lround(minX));
        int top = int(std::lround(float(impl_->height) - maxY));
        SDL_Rect dest{left, top, int(std::lround(maxX)) - left,
                      int(std::lround(float(impl_->height) - minY)) - top};
        // With the shortcuts a picture keeps one drawn size wherever it stands (rounding both edges
        // would make it a pixel wider or narrower as it moves, and each size would need its own copy).
        if (shortcuts) {
            dest.w = int(std::lround(maxX - minX));
            dest.h = int(std::lround(maxY - minY));
        }
        if (std::fabs((maxX - minX) - float(source.w)) < 0.01f) dest.w = source.w;
        if (std::fabs((maxY - minY) - float(source.h)) < 0.01f) dest.h = source.h;
        if (dest.w <= 0 || dest.h <= 0 || source.w <= 0 || source.h <= 0) return;
        const int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (mirrorY ? SDL_FLIP_VERTICAL : 0);
        SDL_Texture* drawn = sdlTexture;
        SDL_Rect from = source;
        // Tinting while copying takes the software renderer's slowest blit, so an ordinary blended
        // picture is tinted in its copy instead.
        const bool tinted = !(color == Color4B::WHITE);
        const bool tintInCopy = tinted && blend == BlendMode::ALPHA;
        Color4B modulation = color;
        if (dest.w != source.w || dest.h != source.h || flip != 0 || tintInCopy) {
            const int key[4] = {source.x, source.y, source.w, source.h};
            const Color4B tint = tintInCopy ? color : Color4B::WHITE;
            if (SDL_Texture* copy = texture->getScaledCopy(*this, key, dest.w, dest.h, flip, tint)) {
                drawn = copy;
                from = SDL_Rect{0, 0, dest.w, dest.h};
                if (tintInCopy) modulation = Color4B::WHITE;
            }
        }
        // Mirrored without a kept copy: mirrored pixel for pixel into a kept texture first (the software
        // renderer mirrors through temporary surfaces of its own), then drawn unmirrored from it.
        SDL_Texture* mirrored = nullptr;
        int drawnFlip = drawn == sdlTexture ? flip : 0;
        if (drawnFlip != 0 && impl_->software) {
            mirrored = texture->takeMirrored(*this, from, flip);
            if (mirrored) {
                drawn = mirrored;
                from = SDL_Rect{0, 0, from.w, from.h};
                drawnFlip = 0;
            }
        }
        // An opaque picture drawn fully opaque overwrites: the same pixels, without blending each one.
        const bool overwrite =
            shortcuts && blend == BlendMode::ALPHA && color.a == 255 && texture->isOpaque();
        SDL_SetTextureBlendMode(drawn, overwrite ? SDL_BLENDMODE_NONE : toSDL(blend));
        SDL_SetTextureColorMod(drawn, modulation.r, modulation.g, modulation.b);
        SDL_SetTextureAlphaMod(drawn, modulation.a);
        const int kind = (modulation.a != 255 ? 1 : 0) |
                         (modulation.r != 255 || modulation.g != 255 || modulation.b != 255 ? 2 : 0) |
                         (overwrite || blend != BlendMode::ALPHA ? 4 : 0);
        // An opaque picture overwriting, untinted, inside the target is scaled straight onto it: that
        // takes no temporary surface (the same pixels as through the kept picture).
        const bool straight = kind == 4 && dest.x >= 0 && dest.y >= 0 && dest.x + dest.w <= impl_->width &&
                              dest.y + dest.h <= impl_->height;
        SDL_Texture* scratch = nullptr;
        if ((drawn == sdlTexture || drawn == mirrored) && drawnFlip == 0 &&
            (dest.w != from.w || dest.h != from.h) && impl_->software && dest.w <= impl_->width &&
            dest.h <= impl_->height && !straight)
            scratch = impl_->scratchFor(kind, dest.w, dest.h);
        if (scratch) {
            // Scaled into the kept picture first, then blended from it unscaled.
            SDL_Texture* target = SDL_GetRenderTarget(impl_->renderer);
            SDL_SetRenderTarget(impl_->renderer, scratch);
            SDL_SetTextureBlendMode(drawn, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(drawn, 255, 255, 255);
            SDL_SetTextureAlphaMod(drawn, 255);
            const SDL_Rect scaled{0, 0, dest.w, dest.h};
            SDL_RenderCopy(impl_->renderer, drawn, &from, &scaled);
            SDL_SetRenderTarget(impl_->renderer, target);
            SDL_SetTextureBlendMode(drawn, SDL_BLENDMODE_BLEND);
            drawn = scratch;
            from = scaled;
            SDL_SetTextureBlendMode(drawn, overwrite ? SDL_BLENDMODE_NONE : toSDL(blend));
            SDL_SetTextureColorMod(drawn, modulation.r, modulation.g, modulation.b);
            SDL_SetTextureAlphaMod(drawn, modulation.a);
        }
        if (drawnFlip != 0)
            SDL_RenderCopyEx(impl_->renderer, drawn, &from, &dest, 0.0, nullptr, SDL_RendererFlip(drawnFlip));
        else
            SDL_RenderCopy(impl_->renderer, drawn, &from, &dest);
        if (mirrored) giveBackCopyTexture(mirrored);
        // The tint stays set until the next draw sets its own: turning it off and on again between
        // draws would make the software renderer work out (and allocate) its copying afresh each time.
        impl_->track(float(dest.x), float(dest.y));
        impl_->track(float(dest.x + dest.w), float(dest.y + dest.h));
        ++drawCalls_;
        return;
    }
    float u0 = sourceRect.getMinX() / w, u1 = sourceRect.getMaxX() / w;
    float v0 = sourceRect.getMinY() / h, v1 = sourceRect.getMaxY() / h;  // v0 top, v1 bottom
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    Vertex quad[4] = {{corners[0], color, Vec2(u0, v1)},
                      {corners[1], color, Vec2(u1, v1)},
                      {corners[2], color, Vec2(u1, v0)},
                      {corners[3], color, Vec2(u0, v0)}};
    // SDL 2.26's software renderer crashes on a large axis-aligned textured quad split along its
    // bottom-left to top-right diagonal (a full-screen background, for one), so the quad is always split
    // along the diagonal that runs from top-left to bottom-right on screen, mirrored sprites included.
    static const int alongFirst[6] = {0, 1, 2, 0, 2, 3};
    static const int alongSecond[6] = {0, 1, 3, 1, 2, 3};
    const Vec2 diagonal = corners[2] - corners[0];
    const int* indices = diagonal.x * diagonal.y < 0.0f ? alongFirst : alongSecond;
    drawTriangles(quad, 4, indices, 6, texture, blend);
}

void Renderer::beginLayer() {
    impl_->lastLayerUse = impl_->frame;
    SDL_Texture* texture = nullptr;
    if (!impl_->spare.empty()) {
        // A layer used before: only the area drawn into it last time needs clearing.
        Impl::Layer reused = impl_->spare.back();
        impl_->spare.pop_back();
        texture = reused.texture;
        SDL_SetRenderTarget(impl_->renderer, texture);
        if (!reused.bounds.empty()) {
            const Bounds& b = reused.bounds;
            int x0 = std::max(0, int(std::floor(b.minX)) - 2);
            int y0 = std::max(0, int(std::floor(b.minY)) - 2);
            int x1 = std::min(impl_->width, int(std::ceil(b.maxX)) + 2);
            int y1 = std::min(impl_->height, int(std::ceil(b.maxY)) + 2);
            if (x1 > x0 && y1 > y0) {
                SDL_Rect dirty{x0, y0, x1 - x0, y1 - y0};
                SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 0);
                SDL_RenderFillRect(impl_->renderer, &dirty);
            }
        }
    } else {
        int madeW = 0, madeH = 0;
        texture = impl_->make(SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, std::max(1, impl_->width),
                              std::max(1, impl_->height), true, madeW, madeH);
        if (texture) {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_SetRenderTarget(impl_->renderer, texture);
            SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 0);
            SDL_RenderClear(impl_->renderer);
        }
    }
    // A failed layer is still pushed (as null) so that begin/end stay paired; drawing then goes on
    // into the target below it, unclipped.
    impl_->active.push_back({texture, Bounds()});
}

int Renderer::endLayer() {
    if (impl_->active.empty()) return 0;
    Impl::Layer layer = impl_->active.back();
    impl_->active.pop_back();
    SDL_SetRenderTarget(impl_->renderer, impl_->currentTarget());
    if (!layer.texture) return 0;
    int id = impl_->nextLayerId++;
    impl_->finished.emplace_back(id, layer);
    return id;
}

bool Renderer::readLayerStraight(int& x0, int& y0, int& x1, int& y1, int& id) {
    id = 0;
    if (impl_->active.empty()) return false;
    const Impl::Layer layer = impl_->active.back();
    id = endLayer();
    if (id == 0) return false;
    const Bounds& b = layer.bounds;
    // Only pixels whose centres lie inside what was drawn are drawn (no smoothing), so the area ends at
    // them and opaque content stays opaque to its edges.
    x0 = std::max(0, int(std::floor(b.minX + 0.5f)));
    y0 = std::max(0, int(std::floor(b.minY + 0.5f)));
    x1 = std::min(impl_->width, int(std::floor(b.maxX + 0.5f)));
    y1 = std::min(impl_->height, int(std::floor(b.maxY + 0.5f)));
    if (b.empty() || x1 <= x0 || y1 <= y0) return false;
    SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
    std::vector<uint8_t>& pixels = impl_->contentPixels;
    if (!impl_->readRegion(layer.texture, rect, pixels)) return false;
    // The layer holds colour already weighted by alpha (blended onto transparency): undo it.
    const size_t count = size_t(rect.w) * size_t(rect.h);
    // Blending onto an opaque pixel may leave its alpha a few units short of opaque (integer
    // rounding); content that is nowhere clearly translucent is opaque, and copied as such.
    bool nearlyOpaque = true;
    for (size_t i = 0; i < count && nearlyOpaque; ++i) nearlyOpaque = pixels[i * 4 + 3] >= NEARLY_OPAQUE;
    if (nearlyOpaque)
        for (size_t i = 0; i < count; ++i) pixels[i * 4 + 3] = 255;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = &pixels[i * 4];
        const unsigned a = p[3];
        if (a == 255) continue;
        if (a == 0) {
            p[0] = p[1] = p[2] = 0;
            continue;
        }
        for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::min(255u, (p[k] * 255u + a / 2) / a));
    }
    return true;
}

bool Renderer::endLayerAsKept(KeptPicture& picture) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, id = 0;
    const bool read = readLayerStraight(x0, y0, x1, y1, id);
    if (id != 0) discardLayer(id);
    if (picture.texture && picture.generation != generation_) picture = KeptPicture{};
    const int w = x1 - x0, h = y1 - y0;
    if (!read) {
        giveBack(picture);
        return false;
    }
    if (picture.texture && (picture.capacityWidth < w || picture.capacityHeight < h)) giveBack(picture);
    if (!picture.texture) {
        picture.texture = takeCopyTexture(w, h, true);
        if (!picture.texture) return false;
        int tw = 0, th = 0;
        SDL_QueryTexture(picture.texture, nullptr, nullptr, &tw, &th);
        picture.capacityWidth = tw;
        picture.capacityHeight = th;
        picture.generation = generation_;
    } else if (picture.width > w || picture.height > h)
        impl_->clearBeyond(picture.texture, w, h);  // it held a larger picture
    const SDL_Rect rect{0, 0, w, h};
    if (SDL_UpdateTexture(picture.texture, &rect, impl_->contentPixels.data(), w * 4) != 0) {
        giveBack(picture);
        return false;
    }
    picture.width = w;
    picture.height = h;
    picture.area = Rect(float(x0), float(impl_->height - y1), float(w), float(h));
    return true;
}

void Renderer::drawKept(const KeptPicture& picture) {
    if (!picture.texture || picture.generation != generation_) return;
    const SDL_Rect from{0, 0, picture.width, picture.height};
    const SDL_Rect to{int(std::lround(picture.area.getMinX())),
                      impl_->height - int(std::lround(picture.area.getMaxY())), picture.width,
                      picture.height};
    SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(picture.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(picture.texture, 255);
    SDL_RenderCopy(impl_->renderer, picture.texture, &from, &to);
    impl_->track(float(to.x), float(to.y));
    impl_->track(float(to.x + to.w), float(to.y + to.h));
    ++drawCalls_;
}

void Renderer::giveBack(KeptPicture& picture) {
    if (picture.texture && picture.generation == generation_) giveBackCopyTexture(picture.texture);
    picture = KeptPicture{};
}

Texture2D* Renderer::endLayerAsTexture(Rect& area) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, id = 0;
    Texture2D* picture = nullptr;
    if (readLayerStraight(x0, y0, x1, y1, id)) {
        // B, G, R, A bytes: ARGB words on a little-endian machine.
        picture = Texture2D::createWithARGB(
            *this, reinterpret_cast<const uint32_t*>(impl_->contentPixels.data()), x1 - x0, y1 - y0);
        area = Rect(float(x0), float(impl_->height - y1), float(x1 - x0), float(y1 - y0));
    }
    if (id != 0) discardLayer(id);
    return picture;
}

void Renderer::discardLayer(int id) {
    auto it = impl_->findFinished(id);
    if (it == impl_->finished.end()) return;
    if (impl_->spare.size() < Impl::MAX_SPARE_LAYERS) {
        impl_->spare.push_back(it->second);
    } else {
        impl_->release(it->second.texture);
    }
    impl_->finished.erase(it);
}

void Renderer::drawMaskedLayer(int contentId, int maskId, float alphaThreshold, bool inverted) {
    auto content = impl_->findFinished(contentId);
    auto mask = impl_->findFinished(maskId);
    if (content == impl_->finished.end() || mask == impl_->finished.end()) {
        discardLayer(contentId);
        discardLayer(maskId);
        return;
    }
    Bounds region = content->second.bounds;
    if (!inverted) {
        const Bounds& m = mask->second.bounds;
        region.minX = std::max(region.minX, m.minX);
        region.minY = std::max(region.minY, m.minY);
        region.maxX = std::min(region.maxX, m.maxX);
        region.maxY = std::min(region.maxY, m.maxY);
    }
    int x0 = std::max(0, int(std::floor(region.minX)) - 1);
    int y0 = std::max(0, int(std::floor(region.minY)) - 1);
    int x1 = std::min(impl_->width, int(std::ceil(region.maxX)) + 1);
    int y1 = std::min(impl_->height, int(std::ceil(region.maxY)) + 1);
    if (!region.empty() && x1 > x0 && y1 > y0) {
        SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
        if (impl_->readRegion(content->second.texture, rect, impl_->contentPixels) &&
            impl_->readRegion(mask->second.texture, rect, impl_->maskPixels)) {
            int threshold =
                alphaThreshold >= 1.0f ? 0 : int(std::floor(std::max(0.0f, alphaThreshold) * 255.0f));
            size_t count = size_t(rect.w) * rect.h;
            auto& out = impl_->outPixels;
            impl_->reserve(out, count * 4);
            out.resize(count * 4);
            const uint8_t* c = impl_->contentPixels.data();
            const uint8_t* m = impl_->maskPixels.data();
            for (size_t i = 0; i < count; ++i) {
                bool covered = m[i * 4 + 3] > threshold;
                uint8_t a = c[i * 4 + 3];
                if (covered == inverted || a == 0) {
                    out[i * 4 + 0] = out[i * 4 + 1] = out[i * 4 + 2] = out[i * 4 + 3] = 0;
                    continue;
                }
                // The layer holds colour already weighted by alpha (blended onto transparency): undo it.
                for (int k = 0; k < 3; ++k)
                    out[i * 4 + k] = uint8_t(std::min(255, (c[i * 4 + k] * 255 + a / 2) / a));
                out[i * 4 + 3] = a;
            }
            if (!impl_->composite || impl_->compositeW < rect.w || impl_->compositeH < rect.h) {
                impl_->release(impl_->composite);
                int madeW = 0, madeH = 0;
                impl_->composite = impl_->make(SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STREAMING,
                                               std::max(rect.w, impl_->compositeW),
                                               std::max(rect.h, impl_->compositeH), false, madeW, madeH);
                impl_->compositeW = impl_->composite ? madeW : 0;
                impl_->compositeH = impl_->composite ? madeH : 0;
                if (impl_->composite) SDL_SetTextureBlendMode(impl_->composite, SDL_BLENDMODE_BLEND);
            }
            if (impl_->composite) {
                SDL_Rect source{0, 0, rect.w, rect.h};
                SDL_UpdateTexture(impl_->composite, &source, out.data(), rect.w * 4);
                // The row below and the column right of it hold an earlier, larger result: cleared, since
                // a copy drawn scaled samples one pixel beyond.
                const int cw = impl_->compositeW, ch = impl_->compositeH;
                const void* none = impl_->transparent.data();
                const size_t room = impl_->transparent.size();
                if (rect.h < ch && size_t(rect.w) < room) {
                    const SDL_Rect below{0, rect.h, std::min(cw, rect.w + 1), 1};
                    SDL_UpdateTexture(impl_->composite, &below, none, below.w * 4);
                }
                if (rect.w < cw && size_t(rect.h) < room) {
                    const SDL_Rect right{rect.w, 0, 1, std::min(ch, rect.h + 1)};
                    SDL_UpdateTexture(impl_->composite, &right, none, 4);
                }
                SDL_RenderCopy(impl_->renderer, impl_->composite, &source, &rect);
                impl_->track(float(rect.x), float(rect.y));
                impl_->track(float(rect.x + rect.w), float(rect.y + rect.h));
                ++drawCalls_;
            }
        }
    }
    discardLayer(contentId);
    discardLayer(maskId);
}

bool Renderer::readPixels(std::vector<uint8_t>& rgba, int* width, int* height) const {
    int w = impl_->width, h = impl_->height;
    rgba.resize(size_t(w) * h * 4);
    SDL_Texture* previous = SDL_GetRenderTarget(impl_->renderer);
    SDL_SetRenderTarget(impl_->renderer, nullptr);
    int rc = SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4);
    SDL_SetRenderTarget(impl_->renderer, previous);
    if (width) *width = w;
    if (height) *height = h;
    return rc == 0;
}

}  // namespace engine
