#pragma once
// Draws coloured and textured triangles on the backend's SDL renderer (through SDL_RenderGeometry), keeps
// a stack of 2D affine transforms, and composites offscreen layers through an alpha mask (what clipping
// nodes use; works with the software renderer). Input coordinates are screen points with the origin at
// the bottom-left and y up; the renderer flips them for SDL.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Types.h"

struct SDL_Renderer;
struct SDL_Vertex;
struct SDL_Texture;
struct SDL_Rect;

namespace engine {

class Texture2D;

/// How a source colour is combined with what is already drawn.
enum class BlendMode {
    ALPHA,     ///< ordinary transparency (straight alpha)
    ADDITIVE,  ///< adds the source, weighted by its alpha
    MULTIPLY,  ///< multiplies colours
    NONE       ///< overwrites, alpha included
};

/// One vertex: position in screen points (y up), colour, texture coordinates (0..1, v down the picture).
struct Vertex {
    Vec2 position;
    Color4B color;
    Vec2 texCoord;
};

class Renderer {
  public:
    /// Wraps `renderer` (borrowed) whose output is `sizeInPoints` large; one point is one pixel.
    Renderer(SDL_Renderer* renderer, const Size& sizeInPoints);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* getSDLRenderer() const;
    Size getSize() const { return size_; }
    /// Increases each time the SDL renderer changes; textures recreate their SDL copy when it does.
    uint64_t getGeneration() const { return generation_; }
    /// The pixel format (SDL_PixelFormatEnum) of the output; textures are made in it.
    uint32_t getPixelFormat() const { return pixelFormat_; }
    /// Whether it is SDL's software renderer (textures are pixels in memory).
    bool isSoftware() const;

    /// Whether drawing takes its shortcuts: scaled pictures drawn from copies made at their size,
    /// opaque pictures copied without blending, cached nodes drawn from their picture. On by default;
    /// off is the reference drawing the shortcuts are compared against (tests).
    static void setShortcutsEnabled(bool enabled);
    static bool areShortcutsEnabled();

    /// Clears the current target to `color`.
    void clear(const Color4B& color);
    /// Draws indexed triangles (`indices` may be null for consecutive triples), textured when `texture`
    /// is given. Vertex positions are used as given (already in screen points).
    void drawTriangles(const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                       Texture2D* texture, BlendMode blend = BlendMode::ALPHA);
    /// Draws the `sourceRect` (pixels, y down) part of `texture` as the quad `corners` (bottom-left,
    /// bottom-right, top-right, top-left, screen points), tinted by `color`.
    void drawTexturedQuad(Texture2D* texture, const Rect& sourceRect, const Vec2 corners[4],
                          const Color4B& color, BlendMode blend = BlendMode::ALPHA, bool flipX = false,
                          bool flipY = false);

    // --- offscreen layers ---------------------------------------------------------------------------
    /// Redirects drawing into a new transparent full-size layer until endLayer(). Layers nest.
    void beginLayer();
    /// Ends the innermost layer and returns its id for drawMaskedLayer().
    int endLayer();
    /// Draws layer `content` onto the current target only where layer `mask` has alpha above
    /// `alphaThreshold` (0..1; a threshold of 1 or more means any non-zero alpha), or, `inverted`, only
    /// where it has not. Both layers are freed. Only the area something was drawn to is composited.
    void drawMaskedLayer(int content, int mask, float alphaThreshold, bool inverted);
    /// Frees a layer without drawing it.
    void discardLayer(int layer);
    /// Ends the innermost layer and returns what was drawn into it as a new picture (straight alpha,
    /// autoreleased) covering only the area drawn to, whose place on the screen (points, y up) goes to
    /// `area`. Null when nothing was drawn or the layer could not be read.
    Texture2D* endLayerAsTexture(Rect& area);

    /// A picture of a layer held in one of the renderer's kept textures (see takeCopyTexture), so that
    /// making it again, or first making one, allocates nothing in the usual case.
    struct KeptPicture {
        SDL_Texture* texture = nullptr;  // at least width x height pixels large; null while none
        int capacityWidth = 0, capacityHeight = 0;
        int width = 0, height = 0;  // pixels in use, from the top-left
        Rect area;                  // its place on the screen, points, y up
        uint64_t generation = 0;    // of the renderer it was kept with
    };
    /// Like endLayerAsTexture, but what was drawn goes into `picture` (straight alpha), whose texture
    /// is reused when it is large enough and otherwise given back for a larger kept one. False (and
    /// `picture` given back) when nothing was drawn or the layer could not be read.
    bool endLayerAsKept(KeptPicture& picture);
    /// Draws a kept picture where it was taken from, blended.
    void drawKept(const KeptPicture& picture);
    /// Gives back a kept picture's texture, when it is this renderer's; it is empty afterwards.
    void giveBack(KeptPicture& picture);

    /// Reads the current output as RGBA bytes, rows from the top (what a screenshot shows).
    bool readPixels(std::vector<uint8_t>& rgba, int* width, int* height) const;

    // --- kept textures for scaled copies (engine use) ----------------------------------------------
    /// A drawing target in the output's format at least `width` x `height` pixels large, for a copy
    /// drawn from its top-left part: a kept one when one is free (a few are made with the first drawn
    /// frame),
    /// so that making a copy allocates nothing. Null when none can be made. A free kept texture much
    /// larger than asked for is taken only when `anyLarger` (a picture kept for long).
    SDL_Texture* takeCopyTexture(int width, int height, bool anyLarger = false);
    /// Gives back a texture from takeCopyTexture.
    void giveBackCopyTexture(SDL_Texture* texture);
    /// Draws the `from` part of `texture` scaled to `to` of the current target, overwriting it (alpha
    /// included) with `tint` multiplied in, as a tinted scaled copy would sample it (engine use).
    bool copyScaled(SDL_Texture* texture, const SDL_Rect& from, const SDL_Rect& to, const Color4B& tint);
    /// Scales the `fromWidth` x `fromHeight` ARGB pixels `argb` (rows packed) to `width` x `height`,
    /// smoothly or not, multiplies `tint` in, and writes the result (alpha included) to the top-left of
    /// `into`, a texture from takeCopyTexture: what copyScaled would draw there, without ever copying
    /// `into` or a texture of a picture another way than before (engine use). False when it cannot
    /// (not the software renderer, or larger than the output); nothing is written then.
    bool scaleInto(SDL_Texture* into, const uint32_t* argb, int fromWidth, int fromHeight, int width,
                   int height, bool smooth, const Color4B& tint);

    /// Whether a whole frame has been drawn (cleared outside any layer) on this renderer: a program that
    /// draws makes the pictures of new nodes when they are made, so that their first drawn frame
    /// allocates nothing; one that never draws (undrawn runs) does not spend the time.
    bool hasDrawnFrames() const { return framesDrawn_ > 0; }
    /// Whole frames drawn so far on this renderer.
    uint64_t getDrawnFrames() const { return framesDrawn_; }
    /// The renderer of the running director while it draws frames (one was drawn in this frame or in
    /// one of the last two), else null.
    static Renderer* drawingRenderer();

    /// With the software renderer: makes the kept textures (copies, pictures of shapes, staging and
    /// scaling targets) and readies them for copying onto the output, once. The director does it when
    /// it is given a renderer to draw with; otherwise the first drawn frame does, so that a program that
    /// never draws makes none (engine use).
    void prepareKeptTextures();

    /// Bytes of pixels the renderer keeps for itself: spare layers, textures for copies, scratch, staging
    /// and scaling targets and the buffers pixels are read back into (diagnostics, tests).
    size_t getKeptBytes() const;
    /// Of these, the bytes freed for being idle that wait for the next texture or buffer they fit, and
    /// the most they may be (one output's worth).
    size_t getPooledBytes() const;
    size_t getPoolBudget() const;

    /// Draw calls (geometry submissions) since the last resetStats().
    int getDrawCalls() const { return drawCalls_; }
    void resetStats() { drawCalls_ = 0; }

  private:
    /// Ends the innermost layer (its id to `id`, 0 when there was none) and reads the area drawn into it
    /// (SDL pixels [x0, x1) x [y0, y1)) into the content pixels as straight B, G, R, A bytes.
    bool readLayerStraight(int& x0, int& y0, int& x1, int& y1, int& id);
    bool fillAsRect(const std::vector<::SDL_Vertex>& vertices, bool opaque, BlendMode blend);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Size size_;
    uint64_t generation_;
    uint32_t pixelFormat_ = 0;
    int drawCalls_ = 0;
    uint64_t framesDrawn_ = 0;
    uint64_t lastDrawnFrame_ = 0;  // the director's frame count when a frame was last drawn
    bool keptTexturesMade_ = false;
};

}  // namespace engine
