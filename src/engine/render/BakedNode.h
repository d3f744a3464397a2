#pragma once
// Content that does not change, drawn once into a picture of the area it covers and from then on drawn
// as that one picture (opaque content as a plain copy).
//
// PictureCache keeps such a picture for a node: made again when the renderer changes (a new backend, a
// resized window), when the node's place on the screen changes, and when the version the node gives
// changes. BakedNode is a node whose children are drawn that way: its version changes when children
// are added or removed and after invalidate(); a change inside a child needs invalidate().
#include <cstdint>

#include "engine/node/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class Texture2D;

class PictureCache {
  public:
    PictureCache() = default;
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    /// Draws the kept picture when it was made with the same `transform`, `version` and renderer;
    /// otherwise calls `draw()` into an offscreen layer, keeps what it drew and draws that.
    template <typename Draw>
    void draw(Renderer& renderer, const AffineTransform& transform, uint64_t version, Draw&& draw) {
        if (!matches(renderer, transform, version)) {
            renderer.beginLayer();
            draw();
            keep(renderer, transform, version);
        }
        drawPicture(renderer);
    }
    void drop();
    bool holdsPicture() const { return picture_ != nullptr; }

  private:
    bool matches(const Renderer& renderer, const AffineTransform& transform, uint64_t version) const;
    /// Ends the layer begun by draw() and keeps its picture.
    void keep(Renderer& renderer, const AffineTransform& transform, uint64_t version);
    void drawPicture(Renderer& renderer);

    Texture2D* picture_ = nullptr;  // retained
    Rect area_;                     // where the picture goes, screen points
    AffineTransform transform_;
    uint64_t generation_ = 0;
    uint64_t version_ = 0;
    bool made_ = false;
};

class BakedNode : public Node {
  public:
    static BakedNode* create();

    /// The picture is made again at the next draw.
    void invalidate() { ++version_; }
    /// True once the content is drawn from its picture (diagnostics, tests).
    bool isBaked() const { return cache_.holdsPicture(); }

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

  protected:
    BakedNode() = default;

  private:
    PictureCache cache_;
    uint64_t version_ = 0;
    size_t childCount_ = 0;
};

}  // namespace engine
