/*
 * Draws triangles and textured quads through SDL, turning coordinates with y up into SDL's y down.
 * Off-screen layers nest as a stack: beginLayer() redirects drawing into a new texture, and
 * endLayer() takes it off the stack and returns an id for it. drawMaskedLayer() reads two finished
 * layers back into memory, combines them on the CPU, draws the result into the current target and
 * uses both layers up. Geometry drawn inside a layer widens that layer's bounds, which limit how
 * many pixels the masking has to read.
 */
#include "engine/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/Texture2D.h"

namespace engine {

namespace {
// Each Renderer takes the next number, so a new one can be told from an earlier one even if it has
// the same address.
uint64_t nextGeneration = 1;

SDL_BlendMode toSDL(BlendMode blend) {
    switch (blend) {
        case BlendMode::ADDITIVE: return SDL_BLENDMODE_ADD;
        case BlendMode::MULTIPLY: return SDL_BLENDMODE_MOD;
        case BlendMode::NONE: return SDL_BLENDMODE_NONE;
        case BlendMode::ALPHA:
        default: return SDL_BLENDMODE_BLEND;
    }
}

// A bounding box that starts inside out, so the first add() sets all four edges and a box without
// points counts as empty. A box holding a single point does not.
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
    // The last entry is the innermost layer, the one whose bounds grow as geometry is drawn.
    std::vector<Layer> active;       // nested layers being drawn into
    std::map<int, Layer> finished;   // ended, waiting to be composited
    int nextLayerId = 1;
    // Kept between calls and only ever enlarged, so it can be bigger than the result being drawn.
    SDL_Texture* composite = nullptr;  // streaming texture for masked results
    int compositeW = 0, compositeH = 0;
    std::vector<uint8_t> contentPixels, maskPixels, outPixels;

    SDL_Texture* currentTarget() const { return active.empty() ? nullptr : active.back().texture; }
    void track(float x, float y) {
        if (!active.empty()) active.back().bounds.add(x, y);
    }
    // Copies a rectangle of a layer into `out` as packed RGBA, four bytes a pixel. SDL reads from
    // the current render target, so the texture is bound for the read and the previous target is
    // put back even when the read fails.
    bool readRegion(SDL_Texture* texture, const SDL_Rect& rect, std::vector<uint8_t>& out) {
        out.resize(size_t(rect.w) * rect.h * 4);
        SDL_Texture* previous = SDL_GetRenderTarget(renderer);
        SDL_SetRenderTarget(renderer, texture);
        int rc = SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_RGBA32, out.data(), rect.w * 4);
        SDL_SetRenderTarget(renderer, previous);
        return rc == 0;
    }
};

Renderer::Renderer(SDL_Renderer* renderer, const Size& sizeInPoints)
    : impl_(std::make_unique<Impl>()), size_(sizeInPoints), generation_(nextGeneration++) {
    impl_->renderer = renderer;
    impl_->width = int(std::lround(sizeInPoints.width));
    impl_->height = int(std::lround(sizeInPoints.height));
    // The identity stays at the bottom of the stack: popTransform() refuses to remove it, so
    // currentTransform() can be called at any time.
    transforms_.push_back(AffineTransform::IDENTITY);
}

// Frees layers that are still open or were never composited, along with the textures cached for
// this renderer. The SDL_Renderer itself is left alone.
Renderer::~Renderer() {
    for (auto& layer : impl_->active) SDL_DestroyTexture(layer.texture);
    for (auto& entry : impl_->finished) SDL_DestroyTexture(entry.second.texture);
    if (impl_->composite) SDL_DestroyTexture(impl_->composite);
    Texture2D::dropRendererCopies(impl_->renderer);
}

SDL_Renderer* Renderer::getSDLRenderer() const { return impl_->renderer; }

void Renderer::clear(const Color4B& color) {
    SDL_SetRenderDrawColor(impl_->renderer, color.r, color.g, color.b, color.a);
    SDL_RenderClear(impl_->renderer);
}

void Renderer::drawTriangles(const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                             Texture2D* texture, BlendMode blend) {
    if (!vertices || vertexCount < 3) return;
    SDL_Texture* sdlTexture = texture ? texture->getSDLTexture(*this) : nullptr;
    // A texture that cannot be had skips the draw, as plain coloured triangles would appear in its
    // place.
    if (texture && !sdlTexture) return;
    auto& out = impl_->vertices;
    out.resize(size_t(vertexCount));
    float h = float(impl_->height);
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        SDL_Vertex& s = out[size_t(i)];
        s.position.x = v.position.x;
        // Flips y: with a height of 320, a vertex at y = 20 lands at 300. The layer bounds are
        // tracked after the flip, in the same pixels that drawMaskedLayer() reads.
        s.position.y = h - v.position.y;
        s.color = SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a};
        s.tex_coord.x = v.texCoord.x;
        s.tex_coord.y = v.texCoord.y;
        impl_->track(s.position.x, s.position.y);
    }
    if (sdlTexture) {
        SDL_SetTextureBlendMode(sdlTexture, toSDL(blend));
    } else {
        SDL_SetRenderDrawBlendMode(impl_->renderer, toSDL(blend));
    }
    // Without indices SDL takes the vertices in order, three to a triangle.
    SDL_RenderGeometry(impl_->renderer, sdlTexture, out.data(), vertexCount, indices, indices ? indexCount : 0);
    ++drawCalls_;
}

void Renderer::drawTexturedQuad(Texture2D* texture, const Rect& sourceRect, const Vec2 corners[4],
                                const Color4B& color, BlendMode blend, bool flipX, bool flipY) {
    if (!texture || texture->getPixelsWide() == 0 || texture->getPixelsHigh() == 0) return;
    float w = float(texture->getPixelsWide()), h = float(texture->getPixelsHigh());
    // Turns source pixels into fractions of the texture: a 32 pixel wide source at x = 64 in a
    // texture 128 wide gives u0 = 0.5 and u1 = 0.75.
    float u0 = sourceRect.getMinX() / w, u1 = sourceRect.getMaxX() / w;
    float v0 = sourceRect.getMinY() / h, v1 = sourceRect.getMaxY() / h;  // v0 top, v1 bottom
    // Swapping texture coordinates mirrors the picture while the corners stay where they are.
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    // The corners are expected as bottom-left, bottom-right, top-right, top-left of the unflipped
    // picture, so the first two take v1, the bottom of the source.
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
    // An upright 100 by 50 quad has the diagonal (100, 50); the product is positive, so the split
    // runs between corners 1 and 3. Mirrored in x it is (-100, 50), the product is negative, and
    // corners 0 and 2 are joined instead.
    const int* indices = diagonal.x * diagonal.y < 0.0f ? alongFirst : alongSecond;
    drawTriangles(quad, 4, indices, 6, texture, blend);
}

// Stores the transform already combined with the one below it, so drawing code needs only the top
// of the stack.
void Renderer::pushTransform(const AffineTransform& transform) {
    transforms_.push_back(transforms_.back().concat(transform));
}

void Renderer::popTransform() {
    if (transforms_.size() > 1) transforms_.pop_back();
}

const AffineTransform& Renderer::currentTransform() const { return transforms_.back(); }

void Renderer::beginLayer() {
    SDL_Texture* texture = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                             std::max(1, impl_->width), std::max(1, impl_->height));
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(impl_->renderer, texture);
        // Clears to full transparency, so alpha in the layer comes only from what is drawn; the
        // mask test in drawMaskedLayer() depends on this.
        SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 0);
        SDL_RenderClear(impl_->renderer);
    }
    // A failed layer is still pushed (as null) so that begin/end stay paired; drawing then goes on
    // into the target below it, unclipped.
    impl_->active.push_back({texture, Bounds()});
}

// Returns the id to pass to drawMaskedLayer() or discardLayer(), or 0 when no layer is open or its
// texture could not be created. Ids start at 1, so 0 matches no finished layer and both calls
// accept it.
int Renderer::endLayer() {
    if (impl_->active.empty()) return 0;
    Impl::Layer layer = impl_->active.back();
    impl_->active.pop_back();
    SDL_SetRenderTarget(impl_->renderer, impl_->currentTarget());
    if (!layer.texture) return 0;
    int id = impl_->nextLayerId++;
    impl_->finished[id] = layer;
    return id;
}

void Renderer::discardLayer(int id) {
    auto it = impl_->finished.find(id);
    if (it == impl_->finished.end()) return;
    SDL_DestroyTexture(it->second.texture);
    impl_->finished.erase(it);
}

// Keeps the content where the mask's alpha exceeds the threshold, or where it does not if
// inverted. Both layers are destroyed on every path, so an id works once; if either is missing,
// nothing is drawn.
void Renderer::drawMaskedLayer(int contentId, int maskId, float alphaThreshold, bool inverted) {
    auto content = impl_->finished.find(contentId);
    auto mask = impl_->finished.find(maskId);
    if (content == impl_->finished.end() || mask == impl_->finished.end()) {
        discardLayer(contentId);
        discardLayer(maskId);
        return;
    }
    Bounds region = content->second.bounds;
    // A normal mask can only show pixels inside both boxes, so they are intersected. An inverted
    // one keeps content outside the mask, so the whole content box is needed.
    if (!inverted) {
        const Bounds& m = mask->second.bounds;
        region.minX = std::max(region.minX, m.minX);
        region.minY = std::max(region.minY, m.minY);
        region.maxX = std::min(region.maxX, m.maxX);
        region.maxY = std::min(region.maxY, m.maxY);
    }
    // Rounds outwards, adds a pixel on each side and clamps to the target: minX 10.4 gives x0 = 9,
    // and maxX 20.2 gives x1 = 22.
    int x0 = std::max(0, int(std::floor(region.minX)) - 1);
    int y0 = std::max(0, int(std::floor(region.minY)) - 1);
    int x1 = std::min(impl_->width, int(std::ceil(region.maxX)) + 1);
    int y1 = std::min(impl_->height, int(std::ceil(region.maxY)) + 1);
    if (!region.empty() && x1 > x0 && y1 > y0) {
        SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
        if (impl_->readRegion(content->second.texture, rect, impl_->contentPixels) &&
            impl_->readRegion(mask->second.texture, rect, impl_->maskPixels)) {
            // A threshold of 0.5 becomes 127, so alpha 128 passes. From 1 upwards it becomes 0,
            // and any mask pixel that is not fully transparent counts as covered.
            int threshold = alphaThreshold >= 1.0f ? 0 : int(std::floor(std::max(0.0f, alphaThreshold) * 255.0f));
            size_t count = size_t(rect.w) * rect.h;
            auto& out = impl_->outPixels;
            out.resize(count * 4);
            const uint8_t* c = impl_->contentPixels.data();
            const uint8_t* m = impl_->maskPixels.data();
            for (size_t i = 0; i < count; ++i) {
                bool covered = m[i * 4 + 3] > threshold;
                // Used below as the divisor that restores the colour: a stored 64 at alpha 128
                // becomes (64 * 255 + 64) / 128 = 128.
                uint8_t a = c[i * 4 + 3];
                // The two flags are equal just where the pixel must go: uncovered under a normal
                // mask, covered under an inverted one. Testing for zero alpha also prevents a
                // division by zero.
                if (covered == inverted || a == 0) {
                    out[i * 4 + 0] = out[i * 4 + 1] = out[i * 4 + 2] = out[i * 4 + 3] = 0;
                    continue;
                }
                // The layer holds colour already weighted by alpha (blended onto transparency): undo it.
                for (int k = 0; k < 3; ++k) out[i * 4 + k] = uint8_t(std::min(255, (c[i * 4 + k] * 255 + a / 2) / a));
                out[i * 4 + 3] = a;
            }
            // Each side grows to the largest seen so far: a 300 by 50 result followed by one of
            // 100 by 200 leaves a 300 by 200 texture.
            if (!impl_->composite || impl_->compositeW < rect.w || impl_->compositeH < rect.h) {
                if (impl_->composite) SDL_DestroyTexture(impl_->composite);
                impl_->compositeW = std::max(rect.w, impl_->compositeW);
                impl_->compositeH = std::max(rect.h, impl_->compositeH);
                impl_->composite = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_RGBA32,
                                                     SDL_TEXTUREACCESS_STREAMING, impl_->compositeW, impl_->compositeH);
                if (impl_->composite) SDL_SetTextureBlendMode(impl_->composite, SDL_BLENDMODE_BLEND);
            }
            if (impl_->composite) {
                // Only this corner of the texture is filled and copied, so remains of a larger
                // earlier result do not show.
                SDL_Rect source{0, 0, rect.w, rect.h};
                SDL_UpdateTexture(impl_->composite, &source, out.data(), rect.w * 4);
                SDL_RenderCopy(impl_->renderer, impl_->composite, &source, &rect);
                // The result counts as geometry of the enclosing layer, if there is one, so that
                // masks can nest. The rectangle is already in SDL pixels and needs no flip.
                impl_->track(float(rect.x), float(rect.y));
                impl_->track(float(rect.x + rect.w), float(rect.y + rect.h));
                ++drawCalls_;
            }
        }
    }
    discardLayer(contentId);
    discardLayer(maskId);
}

// Reads the renderer's default target even while a layer is open, then puts the layer's target
// back. The size is reported even when the read fails.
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
