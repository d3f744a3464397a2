#pragma once
// A node that draws shapes given in its own space (points): thick segments with round ends, dots, filled
// polygons with a border, circles and rectangles. Shapes accumulate until clear(); all of a node's shapes
// go to the renderer in one geometry call, so thousands of dots stay cheap. Shapes drawn twice in a row
// the same way (same shapes, place, colour and opacity) are kept as a picture of them and from then on
// drawn as that one picture, until any of it changes.
#include <vector>

#include "engine/node/ContentChange.h"
#include "engine/node/Node.h"
#include "engine/render/Renderer.h"

namespace engine {
class Texture2D;
}

namespace engine {

class DrawNode : public Node {
  public:
    /// `defaultLineWidth` is the width (points) of drawLine, drawRect, drawPoly and drawCircle.
    static DrawNode* create(float defaultLineWidth = 2.0f);
    bool init() override;

    /// A filled circle of `radius` points.
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    /// A segment of thickness 2 x `radius` with round caps.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    /// A straight line of the node's line width (square ends).
    void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
    /// A filled polygon (convex or concave, not self-intersecting) with a border of `borderWidth`
    /// points centred on its edges (no border when 0).
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawPolygon(const std::vector<Vec2>& vertices, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor) {
        drawPolygon(vertices.data(), int(vertices.size()), fillColor, borderWidth, borderColor);
    }
    void drawSolidPoly(const Vec2* vertices, int count, const Color4F& color);
    /// An outline through the points, closed when `closed`, with the node's line width.
    void drawPoly(const Vec2* vertices, int count, bool closed, const Color4F& color);
    /// A filled circle made of `segments` sides, starting at `angle` radians.
    void drawSolidCircle(const Vec2& center, float radius, float angle, int segments, const Color4F& color);
    /// A circle outline with the node's line width; with `drawLineToCenter` a radius at `angle`.
    void drawCircle(const Vec2& center, float radius, float angle, int segments, bool drawLineToCenter,
                    const Color4F& color);
    /// A filled axis-aligned rectangle between two opposite corners.
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    /// A rectangle outline with the node's line width.
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);

    /// Removes every shape.
    void clear();
    /// Makes room for `count` segments of `radius` (as drawSegment draws them), so that shapes up to
    /// that size are added and cleared again without growing the node's buffers.
    void reserveSegments(int count, float radius);
    void setLineWidth(float width) {
        markContentChanged();
        lineWidth_ = width;
    }
    float getLineWidth() const { return lineWidth_; }
    void setBlendFunc(BlendMode blend) {
        markContentChanged();
        blend_ = blend;
    }

    /// Number of triangles held (diagnostics); shapes made on demand are made first.
    size_t getTriangleCount() {
        ensureBuilt();
        return vertices_.size() / 3;
    }

    void draw(Renderer& renderer, const AffineTransform& transform) override;
    ~DrawNode() override;
    /// True while the shapes are drawn from their picture (diagnostics, tests).
    bool isBaked() const { return picture_.texture != nullptr; }

  protected:
    DrawNode() = default;
    /// Shapes made on demand, for a subclass whose shapes change more often than they are drawn (in a
    /// program that does not draw, never): it calls invalidate() where it would have drawn them, and
    /// draws them in buildShapes(), which runs on the cleared node when they are next needed (drawn or
    /// counted). A clear() in between cancels the pending build.
    void invalidate() { stale_ = true; }
    virtual void buildShapes() {}

  private:
    void ensureBuilt();
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    void addQuad(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Color4F& color);
    void addFan(const Vec2& center, float radius, float startAngle, int segments, const Color4F& color);

    struct LocalVertex {
        Vec2 position;
        Color4B color;
    };
    std::vector<LocalVertex> vertices_;  // triangles, three vertices each, node space
    std::vector<Vertex> scratch_;        // transformed copy, reused every frame

    /// What a drawing looked like: shapes, place on the screen, tint, renderer.
    struct Look {
        uint64_t version = 0;
        AffineTransform transform;
        Color4B tint;
        uint64_t generation = 0;
        bool operator==(const Look& o) const;
    };
    void dropPicture();
    void drawPicture(Renderer& renderer);
    uint64_t version_ = 1;           // changes with every shape added or cleared
    Look lastDrawn_;                 // the last drawing made from the shapes
    Look baked_;                     // the drawing picture_ shows
    Renderer::KeptPicture picture_;  // in a texture of the renderer's
    float lineWidth_ = 2.0f;
    BlendMode blend_ = BlendMode::ALPHA;
    bool stale_ = false;  // buildShapes() is due
};

}  // namespace engine
