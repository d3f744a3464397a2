/*
 * Turns shapes into coloured triangles in the node's own space and draws them transformed and
 * tinted. The shape methods all end in addTriangle(), which appends to vertices_ and raises
 * version_. draw() first rebuilds a stale list through buildShapes(), then fills scratch_ with the
 * vertices as they go to the renderer. When two draws in a row have the same look, the result is
 * kept as a picture and drawn from there until the look changes.
 */
#include "engine/render/DrawNode.h"

#include <algorithm>
#include <cmath>

#include "engine/node/ContentChange.h"
#include "engine/node/Director.h"

namespace engine {

namespace {
// Sides of a circle of `radius` points: about one side per 3 points of circumference, at least 8.
int circleSegments(float radius) {
    // Radius 10 gives 62.8 / 3, rounded up to 21 sides; tiny circles stay at 8 and large ones stop
    // at 96.
    int n = int(std::ceil(2.0f * PI * radius / 3.0f));
    return std::clamp(n, 8, 96);
}

// Half the sum of the cross products of neighbouring corners: positive for counter-clockwise
// order, negative for clockwise. The square (0,0), (1,0), (1,1), (0,1) sums to 2 and gives 1.
float signedArea(const Vec2* p, int n) {
    float area = 0.0f;
    for (int i = 0; i < n; ++i) area += p[i].cross(p[(i + 1) % n]);
    return area * 0.5f;
}

// The point is outside when it lies left of one edge and right of another, so either winding
// works. A point on an edge gives a 0 there and counts as inside.
bool pointInTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
    float d1 = (b - a).cross(p - a), d2 = (c - b).cross(p - b), d3 = (a - c).cross(p - c);
    bool hasNeg = d1 < 0 || d2 < 0 || d3 < 0;
    bool hasPos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(hasNeg && hasPos);
}
}  // namespace

DrawNode* DrawNode::create(float defaultLineWidth) {
    DrawNode* node = new DrawNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->lineWidth_ = defaultLineWidth;
    node->autorelease();
    return node;
}

bool DrawNode::init() {
    return Node::init();
}

DrawNode::~DrawNode() {
    dropPicture();
}

// Asks only for a director and renderer that already exist; when there is none, the record of the
// picture is just reset. Does nothing when no picture is held.
void DrawNode::dropPicture() {
    if (!picture_.texture) return;
    // Given back to the renderer it was kept with, if that one still draws.
    Director* director = Director::getInstanceIfExists();
    if (Renderer* renderer = director ? director->getRendererIfMade() : nullptr) renderer->giveBack(picture_);
    picture_ = Renderer::KeptPicture{};
}

// The transform is compared exactly, so the smallest movement counts as a new look.
bool DrawNode::Look::operator==(const Look& o) const {
    return version == o.version && generation == o.generation && tint == o.tint &&
           transform.a == o.transform.a && transform.b == o.transform.b && transform.c == o.transform.c &&
           transform.d == o.transform.d && transform.tx == o.transform.tx && transform.ty == o.transform.ty;
}

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    markContentChanged();
    ++version_;
    Color4B bytes(color);
    vertices_.push_back({a, bytes});
    vertices_.push_back({b, bytes});
    vertices_.push_back({c, bytes});
    // The drawn copy keeps room for every shape, so that drawing never grows it.
    if (scratch_.capacity() < vertices_.capacity()) scratch_.reserve(vertices_.capacity());
}

// The corners must follow one another around the quad, as it is split along the diagonal from a to
// c.
void DrawNode::addQuad(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Color4F& color) {
    markContentChanged();
    addTriangle(a, b, c, color);
    addTriangle(a, c, d, color);
}

// The last step lands on startAngle plus a full turn, which closes the fan. A radius of 0 or less,
// or fewer than 3 segments, adds nothing.
void DrawNode::addFan(const Vec2& center, float radius, float startAngle, int segments,
                      const Color4F& color) {
    markContentChanged();
    if (radius <= 0.0f || segments < 3) return;
    Vec2 previous = center + Vec2::forAngle(startAngle) * radius;
    for (int i = 1; i <= segments; ++i) {
        Vec2 next = center + Vec2::forAngle(startAngle + 2.0f * PI * float(i) / float(segments)) * radius;
        addTriangle(center, previous, next, color);
        previous = next;
    }
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
    addFan(position, radius, 0.0f, circleSegments(radius), color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    if (radius <= 0.0f) return;
    Vec2 dir = (to - from).getNormalized();
    // Equal end points give no direction, so the band is left out and the caps alone draw a dot.
    if (dir != Vec2::ZERO) {
        // The direction turned by a quarter and scaled: (1, 0) with radius 2 gives (0, 2), so the
        // band is 4 wide.
        Vec2 n(-dir.y * radius, dir.x * radius);
        addQuad(from + n, from - n, to - n, to + n, color);
    }
    drawDot(from, radius, color);
    drawDot(to, radius, color);
}

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    Vec2 dir = (destination - origin).getNormalized();
    if (dir == Vec2::ZERO) return;
    float h = std::max(0.5f, lineWidth_ * 0.5f);
    Vec2 n(-dir.y * h, dir.x * h);
    addQuad(origin + n, origin - n, destination - n, destination + n, color);
}

void DrawNode::drawSolidPoly(const Vec2* points, int count, const Color4F& color) {
    if (!points || count < 3) return;
    // Ear clipping on a counter-clockwise copy; handles concave polygons without self-intersections.
    std::vector<Vec2> poly(points, points + count);
    if (signedArea(poly.data(), count) < 0) std::reverse(poly.begin(), poly.end());
    // Holds the corners still uncut, as positions in poly; cutting an ear shortens index and
    // leaves poly unchanged.
    std::vector<int> index(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) index[size_t(i)] = i;
    int guard = 0;
    // Each pass cuts one ear, a convex corner whose triangle contains no other remaining corner,
    // or ends the loop. The last three corners are left to the fan below, so a square gives one
    // ear here and one triangle there.
    while (index.size() > 3 && guard < count * count) {
        ++guard;
        bool clipped = false;
        size_t n = index.size();
        for (size_t i = 0; i < n; ++i) {
            const Vec2& a = poly[size_t(index[(i + n - 1) % n])];
            const Vec2& b = poly[size_t(index[i])];
            const Vec2& c = poly[size_t(index[(i + 1) % n])];
            if ((b - a).cross(c - b) <= 0) continue;  // reflex or flat corner
            bool inside = false;
            for (size_t j = 0; j < n && !inside; ++j) {
                // The ear's own corners lie on its edges and would test as inside, so they are
                // passed over.
                if (j == i || j == (i + n - 1) % n || j == (i + 1) % n) continue;
                inside = pointInTriangle(poly[size_t(index[j])], a, b, c);
            }
            if (inside) continue;
            addTriangle(a, b, c, color);
            index.erase(index.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // degenerate input: fan the rest
    }
    for (size_t i = 1; i + 1 < index.size(); ++i)
        addTriangle(poly[size_t(index[0])], poly[size_t(index[i])], poly[size_t(index[i + 1])], color);
}

void DrawNode::drawPolygon(const Vec2* points, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    // Two points are enough for a border, which then runs there and back; the fill needs three and
    // adds nothing.
    if (!points || count < 2) return;
    if (fillColor.a > 0.0f) drawSolidPoly(points, count, fillColor);
    if (borderWidth > 0.0f && borderColor.a > 0.0f) {
        float h = borderWidth * 0.5f;
        for (int i = 0; i < count; ++i) {
            const Vec2& a = points[i];
            const Vec2& b = points[(i + 1) % count];
            Vec2 dir = (b - a).getNormalized();
            // A corner repeated by the next one is skipped with its join; the edge leaving the
            // last of the equal points draws it.
            if (dir == Vec2::ZERO) continue;
            Vec2 n(-dir.y * h, dir.x * h);
            addQuad(a + n, a - n, b - n, b + n, borderColor);
            addFan(a, h, 0.0f, circleSegments(h), borderColor);  // round joins
        }
    }
}

void DrawNode::drawPoly(const Vec2* points, int count, bool closed, const Color4F& color) {
    if (!points || count < 2) return;
    // A closed outline has one more edge, from the last point back to the first, reached through
    // the modulo.
    int edges = closed ? count : count - 1;
    for (int i = 0; i < edges; ++i) drawLine(points[i], points[(i + 1) % count], color);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, int segments,
                               const Color4F& color) {
    addFan(center, radius, angle, std::max(3, segments), color);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, int segments, bool drawLineToCenter,
                          const Color4F& color) {
    // At least 3 segments also means that points[0] exists for the line to the centre.
    segments = std::max(3, segments);
    std::vector<Vec2> points;
    for (int i = 0; i < segments; ++i)
        points.push_back(center + Vec2::forAngle(angle + 2.0f * PI * float(i) / float(segments)) * radius);
    drawPoly(points.data(), segments, true, color);
    if (drawLineToCenter) drawLine(center, points[0], color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    addQuad(origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y), color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    Vec2 points[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawPoly(points, 4, true, color);
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
    addTriangle(p1, p2, p3, color);
}

void DrawNode::clear() {
    markContentChanged();
    ++version_;
    vertices_.clear();
    stale_ = false;
}

void DrawNode::ensureBuilt() {
    if (!stale_) return;
    // clear() comes first because the shapes are added to whatever the list holds; it also resets
    // stale_, so they are built once for each time it is set.
    clear();
    buildShapes();
}

void DrawNode::reserveSegments(int count, float radius) {
    if (count <= 0 || radius <= 0.0f) return;
    // A segment is a quad (two triangles) and a round cap at each end.
    const size_t perSegment = 6 + 2 * 3 * size_t(circleSegments(radius));
    const size_t needed = vertices_.size() + size_t(count) * perSegment;
    vertices_.reserve(needed);
    scratch_.reserve(needed);
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& transform) {
    ensureBuilt();
    if (vertices_.empty() || getDisplayedOpacity() == 0) return;
    const Color3B& tint = getDisplayedColor();
    unsigned opacity = getDisplayedOpacity();
    // Gathers what decides whether a picture can be used again: shapes, place, tint with opacity,
    // and the renderer's generation.
    Look look{version_, transform, Color4B(tint, uint8_t(opacity)), renderer.getGeneration()};
    const bool mayBake = Renderer::areShortcutsEnabled() && blend_ == BlendMode::ALPHA;
    if (!mayBake) dropPicture();
    if (mayBake && picture_.texture && look == baked_) {
        drawPicture(renderer);
        return;
    }
    // The same drawing twice in a row: from now on it is drawn from a picture of it.
    const bool bake = mayBake && look == lastDrawn_;
    // Replaced only after the comparison above. With an unchanging look, the first draw records
    // it, the second bakes and the third uses the picture; a node that moves every frame keeps
    // drawing triangles and never pays for a layer.
    lastDrawn_ = look;
    bool plain = tint == Color3B::WHITE && opacity == 255;
    scratch_.resize(vertices_.size());
    for (size_t i = 0; i < vertices_.size(); ++i) {
        const LocalVertex& v = vertices_[i];
        Vertex& out = scratch_[i];
        out.position = transform.apply(v.position);
        if (plain) {
            out.color = v.color;
        } else {
            // Adding 127 before dividing rounds to the nearest value: 100 * 130 / 255 is 50.98 and
            // gives 51, where plain integer division would give 50.
            out.color = Color4B(
                uint8_t((v.color.r * tint.r + 127) / 255), uint8_t((v.color.g * tint.g + 127) / 255),
                uint8_t((v.color.b * tint.b + 127) / 255), uint8_t((v.color.a * opacity + 127) / 255));
        }
        out.texCoord = Vec2::ZERO;
    }
    if (!bake) {
        renderer.drawTriangles(scratch_.data(), int(scratch_.size()), nullptr, 0, nullptr, blend_);
        return;
    }
    renderer.beginLayer();
    renderer.drawTriangles(scratch_.data(), int(scratch_.size()), nullptr, 0, nullptr, blend_);
    // Into the texture of the picture before it when that is large enough.
    if (renderer.endLayerAsKept(picture_)) {
        // Recorded only once the picture is kept, so a failed attempt is not taken for a finished
        // one.
        baked_ = look;
        drawPicture(renderer);
    } else {
        // No picture was kept, so the same triangles are drawn directly and this frame still shows
        // the shapes.
        renderer.drawTriangles(scratch_.data(), int(scratch_.size()), nullptr, 0, nullptr, blend_);
    }
}

void DrawNode::drawPicture(Renderer& renderer) {
    renderer.drawKept(picture_);
}

}  // namespace engine
