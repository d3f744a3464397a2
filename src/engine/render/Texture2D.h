#pragma once
// A picture in memory (RGBA pixels) and its copy on the renderer, made when first drawn. Created from an
// image file (PNG or JPG) or from pixels; sizes are in pixels, and one pixel is drawn as one point.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

class Renderer;

class Texture2D : public Ref {
  public:
    /// Loads a picture file (path as given; no asset-root lookup). Null, autoreleased, on failure.
    static Texture2D* createWithImageFile(const std::string& path);
    /// Takes ownership of `surface` (any format; converted to RGBA). Null on failure.
    static Texture2D* createWithSurface(SDL_Surface* surface);
    /// From straight-alpha RGBA bytes, rows from the top.
    static Texture2D* createWithRGBA(const uint8_t* rgba, int width, int height);
    ~Texture2D() override;
    /// Writes straight-alpha RGBA bytes (rows from the top) as a PNG file. False when it cannot be written.
    static bool writePNG(const std::string& path, const uint8_t* rgba, int width, int height);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    /// The picture's size in points.
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    /// Path it was loaded from ("" when made from pixels).
    const std::string& getPath() const { return path_; }
    /// Alpha of the pixel at (x, y), pixels from the top-left; 0 outside.
    uint8_t alphaAt(int x, int y) const;

    /// The renderer copy, created or refreshed for `renderer` as needed (engine use).
    SDL_Texture* getSDLTexture(Renderer& renderer);
    /// Drops every texture's copy made for `renderer` (called before that renderer is destroyed).
    static void dropRendererCopies(SDL_Renderer* renderer);
    /// Sets smooth (linear) or pixelated (nearest) sampling.
    void setAntiAlias(bool smooth) { smooth_ = smooth; }

  private:
    Texture2D() = default;
    SDL_Surface* surface_ = nullptr;  // owned, RGBA32
    SDL_Texture* texture_ = nullptr;  // owned
    SDL_Renderer* textureRenderer_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool smooth_ = true;
    std::string path_;
};

}  // namespace engine
