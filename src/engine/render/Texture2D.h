#pragma once
// A picture in memory (RGBA pixels) and its copy on the renderer, made when first drawn in the
// renderer's own pixel format (so drawing it converts nothing). On the software renderer, whose textures
// are plain pixels in memory, the picture keeps no second copy: once its texture is made the pixels are
// read from it (and put back in memory before that renderer goes). Created from an image file (PNG or JPG)
// or from pixels; sizes are in pixels, and one pixel is drawn as one point. A picture file can be
// opened with its size alone, its pixels decoded only once something needs them (a program that never
// draws decodes none), and decoded on background threads while the game runs. A picture drawn again and
// again at one scaled size keeps a copy scaled to that size, so that drawing it is a plain copy.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;
struct SDL_Rect;

namespace engine {

class Renderer;

class Texture2D : public Ref {
  public:
    /// Loads a picture file (path as given; no asset-root lookup). Null, autoreleased, on failure.
    static Texture2D* createWithImageFile(const std::string& path);
    /// Opens a PNG or JPEG file (path as given) with the size its header gives, after checking the file
    /// is sound (every PNG chunk's checksum, a JPEG's segments); its pixels are decoded when first needed.
    /// Other files are decoded at once. Null, autoreleased, with `problem` saying why, on failure.
    static Texture2D* createWithImageFileDeferred(const std::string& path, std::string* problem = nullptr);
    /// Decodes the pixels of every picture opened deferred and not decoded yet, on up to `threads`
    /// threads at once (0: as many as the cores the program may run on, at most 8). Returns the paths of
    /// those that could not be decoded (they then draw nothing).
    static std::vector<std::string> decodeDeferred(int threads = 0);
    /// Decodes now, as decodeDeferred, only the pictures opened deferred whose file no earlier run decoded
    /// whole (so that a damaged one is refused before the game starts), and hands the others to background
    /// threads, the largest first. A picture needed before its turn comes is decoded by the thread that
    /// needs it, one being decoded is waited for: no picture is ever drawn without its pixels. Returns the
    /// paths of those decoded now that could not be.
    static std::vector<std::string> decodeUnproven(int threads = 0);
    /// Stops the background decoding: pictures not started are left to be decoded when needed, those
    /// being decoded are given up, and its threads are joined (before the pictures go, at the latest when
    /// the program ends).
    static void stopDecoding();
    /// Puts on `renderer` some of the pictures whose background decoding has finished (about half a
    /// million pixels' worth; each drawn frame but the first asks), so that drawing them later makes
    /// nothing.
    static void takeBackgroundDecodes(Renderer& renderer);
    /// Whether the picture's pixels are in memory (false for one opened deferred and not yet needed).
    bool hasPixels() const { return surface_ != nullptr || pixelsOnTexture_; }
    /// Whether its pixels are held by its renderer's texture alone (no copy of them in memory).
    bool keepsPixelsOnTexture() const { return pixelsOnTexture_; }
    /// Takes ownership of `surface` (any format; converted to RGBA). Null on failure.
    static Texture2D* createWithSurface(SDL_Surface* surface);
    /// From straight-alpha RGBA bytes, rows from the top.
    static Texture2D* createWithRGBA(const uint8_t* rgba, int width, int height);
    /// From straight-alpha ARGB words (rows packed, from the top) for drawing on `renderer`: on the
    /// software renderer they go straight into its texture (no copy in memory), elsewhere into memory as
    /// createWithRGBA. Autoreleased; null on failure.
    static Texture2D* createWithARGB(Renderer& renderer, const uint32_t* argb, int width, int height);
    /// A picture whose pixels are replaced often (a label's text), autoreleased: it keeps no pixels in
    /// memory and no scaled or tinted copies; its renderer texture streams and only ever grows, so that
    /// a new picture of no larger size is uploaded without allocating. Its size is the texture's, of
    /// which the picture is the top-left part.
    static Texture2D* createStreaming();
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
    /// For a streaming picture: replaces its top-left `width` x `height` pixels (ARGB8888, straight
    /// alpha, rows `pitch` bytes apart) on `renderer`, growing the texture first when it is too small.
    /// False when there is no such texture.
    bool updateStreaming(Renderer& renderer, const uint32_t* argb, int width, int height, int pitch);
    /// For a streaming picture: whether its pixels are on `renderer` (not after the renderer changed).
    bool isStreamedOn(const Renderer& renderer) const;
    /// Makes the renderer copy of every picture in memory that has none on `renderer` yet.
    static void prepareAll(Renderer& renderer);
    /// Drops every texture's copy made for `renderer` (called before that renderer is destroyed).
    static void dropRendererCopies(SDL_Renderer* renderer);
    /// Gives back to `renderer` every scaled copy on it not drawn in its last `idleFrames` drawn frames.
    static void dropIdleCopies(Renderer& renderer, uint64_t idleFrames);
    /// Sets smooth (linear) or pixelated (nearest) sampling.
    void setAntiAlias(bool smooth) { smooth_ = smooth; }
    /// Every pixel is fully opaque (such a picture is copied without blending).
    bool isOpaque() const {
        ensurePixels();
        return opaque_;
    }

    /// The part `source` (pixels) of the picture scaled to `width` x `height` pixels, mirrored as `flip`
    /// (SDL_RendererFlip bits) and tinted by `tint` (colour and opacity multiplied in) on `renderer`, for
    /// drawing as a plain copy. A size asked for again soon
    /// after it was first asked for is made once and kept (a few sizes per picture, the least recently used
    /// dropped); null when there is no such copy yet (the caller then scales while drawing).
    SDL_Texture* getScaledCopy(Renderer& renderer, const int source[4], int width, int height, int flip,
                               const Color4B& tint = Color4B::WHITE);
    /// The part `from` (pixels) of the picture mirrored as `flip` (SDL_RendererFlip bits) at the top-left
    /// of a texture taken from `renderer` (give it back when drawn); null when it cannot be made.
    SDL_Texture* takeMirrored(Renderer& renderer, const SDL_Rect& from, int flip);
    /// The part `from` (pixels) of the picture, mirrored as `flip`, as ARGB pixels (rows packed);
    /// false when it is not inside the picture or the picture keeps no pixels (streaming).
    bool readPixels(const SDL_Rect& from, int flip, std::vector<uint32_t>& pixels) const;
    /// Whether scaled copies are kept at all (on by default; off draws every scaled picture by scaling
    /// it while drawing, the reference the copies are compared against).
    static void setScaledCopiesEnabled(bool enabled);

  private:
    Texture2D() = default;
    void dropCopies();
    struct Background;
    static Background& background();
    static std::vector<std::string> decodeNow(int threads, bool unprovenOnly);
    static void startBackgroundDecoding(int threads);
    /// Decodes a deferred picture's pixels now (or takes them from its background decoding, waiting for
    /// it when it has started); false when it has none.
    bool ensurePixels() const;
    /// The pixels its background decoding made (null: it could not decode them), waited for while it
    /// runs; false when it has none to give (never queued, not started, or given up).
    bool takeDecoded(SDL_Surface*& rgba, bool& opaque) const;
    /// Takes it out of the background decoding, giving up a decode that runs.
    void forgetDecode();
    /// Puts the pixels held by the renderer's texture alone back in memory (before that texture goes).
    void takePixelsBack();
    /// Rows of the picture's pixels as they are held: RGBA bytes in memory, or ARGB words on the
    /// texture (locked until `releaseRows`). False when it has none.
    bool lockRows(const uint8_t*& pixels, int& pitch, bool& argb) const;
    void releaseRows() const;
    /// Makes a scaled copy by drawing the picture's texture `original` scaled into a kept texture.
    SDL_Texture* drawScaledCopy(Renderer& renderer, SDL_Texture* original, const int source[4], int width,
                                int height, int flip, const Color4B& tint);

    struct ScaledCopy {
        int source[4];
        int width, height, flip;
        Color4B tint;
        SDL_Texture* texture;  // taken from `renderer`, given back when dropped
        uint64_t lastUsed;
        Renderer* renderer;
        uint64_t lastFrame;  // the renderer's drawn frame it was last drawn in
    };
    mutable SDL_Surface* surface_ = nullptr;  // owned, RGBA32
    mutable bool deferred_ = false;           // opened from a file whose pixels are not decoded yet
    bool decodedBefore_ = false;              // an earlier run decoded the very same file whole
    // Its background decoding, guarded by the background's lock.
    mutable int decodeState_ = 0;
    mutable SDL_Surface* decodedSurface_ = nullptr;
    mutable bool decodedOpaque_ = false;
    std::atomic<bool> cancelDecode_{false};
    SDL_Texture* texture_ = nullptr;  // owned
    SDL_Renderer* textureRenderer_ = nullptr;
    ScaledCopy copies_[8] = {};  // texture null when unused
    ScaledCopy misses_[8] = {};  // the last sizes asked for that had no copy
    size_t nextMiss_ = 0;
    uint64_t useCount_ = 0;
    mutable bool opaque_ = false;
    bool pixelsOnTexture_ = false;  // the pixels live in texture_ alone (a streaming software texture)
    int width_ = 0;
    int height_ = 0;
    bool smooth_ = true;
    bool streaming_ = false;
    std::string path_;
};

}  // namespace engine
