#include "engine/render/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <unordered_set>

#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Every live texture, so that a renderer about to be destroyed can take back its copies.
std::unordered_set<Texture2D*>& liveTextures() {
    static std::unordered_set<Texture2D*> textures;
    return textures;
}
}  // namespace

Texture2D* Texture2D::createWithSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) return nullptr;
    Texture2D* texture = new Texture2D();
    texture->surface_ = rgba;
    texture->width_ = rgba->w;
    texture->height_ = rgba->h;
    liveTextures().insert(texture);
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithImageFile(const std::string& path) {
    if (path.empty()) return nullptr;
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) return nullptr;
    Texture2D* texture = createWithSurface(surface);
    if (texture) texture->path_ = path;
    return texture;
}

Texture2D* Texture2D::createWithRGBA(const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    SDL_LockSurface(surface);
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch,
                    rgba + size_t(y) * width * 4, size_t(width) * 4);
    SDL_UnlockSurface(surface);
    return createWithSurface(surface);
}

bool Texture2D::writePNG(const std::string& path, const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0 || path.empty()) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

Texture2D::~Texture2D() {
    liveTextures().erase(this);
    if (texture_) SDL_DestroyTexture(texture_);
    if (surface_) SDL_FreeSurface(surface_);
}

uint8_t Texture2D::alphaAt(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* row = static_cast<const uint8_t*>(surface_->pixels) + size_t(y) * surface_->pitch;
    return row[size_t(x) * 4 + 3];
}

SDL_Texture* Texture2D::getSDLTexture(Renderer& renderer) {
    SDL_Renderer* sdl = renderer.getSDLRenderer();
    if (texture_ && textureRenderer_ == sdl) return texture_;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    textureRenderer_ = nullptr;
    if (!surface_ || !sdl) return nullptr;
    texture_ = SDL_CreateTextureFromSurface(sdl, surface_);
    if (!texture_) return nullptr;
    textureRenderer_ = sdl;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return texture_;
}

void Texture2D::dropRendererCopies(SDL_Renderer* renderer) {
    for (Texture2D* texture : liveTextures()) {
        if (texture->texture_ && texture->textureRenderer_ == renderer) {
            SDL_DestroyTexture(texture->texture_);
            texture->texture_ = nullptr;
            texture->textureRenderer_ = nullptr;
        }
    }
}

}  // namespace engine
