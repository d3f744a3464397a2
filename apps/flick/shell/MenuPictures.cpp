/*
 * Builds small node trees for the menu's pictures, laid out in the coordinates of a box that
 * starts at (0, 0). The scaling helper places single images; the crest stacks two of them, and the
 * flick diagram reuses both the crest and the helper. An image that fails to load is left out or
 * replaced, so the functions that return a plain node still return one.
 */
#include "shell/MenuPictures.h"

#include <algorithm>

#include "config/Resources.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Sprite.h"
#include "shell/Shell.h"
#include "store/PictureFile.h"

using namespace engine;

namespace menupictures {

// The smaller of the two ratios keeps the whole image inside the box: a 200x100 image in a 100x100
// box gets scale 0.5 at fill 1.
Sprite* fitted(const std::string& path, const Size& box, float fill) {
    Sprite* sprite = Sprite::create(path);
    if (!sprite) return nullptr;
    const Size size = sprite->getContentSize();
    // An image without a size would divide by zero below, so it goes back unscaled and unplaced.
    if (size.width <= 0 || size.height <= 0) return sprite;
    sprite->setScale(fill * std::min(box.width / size.width, box.height / size.height));
    sprite->setPosition(box.width * 0.5f, box.height * 0.5f);
    return sprite;
}

Node* crest(int team, int uniform, const Size& box) {
    Node* node = Node::create();
    if (Sprite* shirt = fitted(Resources::getFieldPieceUniform(uniform), box, 0.8f)) node->addChild(shirt);
    // Added after the shirt so that it lies on top; either layer may be missing.
    if (Sprite* coat = fitted(Resources::getFieldPieceCoat(team), box, 0.8f)) node->addChild(coat);
    return node;
}

Node* circularPicture(const std::string& path, const Size& box) {
    const float diameter = 0.8f * std::min(box.width, box.height);
    Sprite* picture = nullptr;
    // The file is checked before it is loaded; failing either step leads to the default picture.
    if (!path.empty() && pictureFileProblem(path).empty()) picture = Sprite::create(path);
    if (!picture) picture = Sprite::create(Resources::HUD_DEFAULT_PICTURE);
    Node* node = Node::create();
    if (!picture) return node;
    const Size size = picture->getContentSize();
    // Dividing by the shorter side makes the picture cover the circle, and the stencil cuts off
    // the rest: for diameter 80, a 400x200 picture becomes 160x80.
    picture->setScale(diameter / std::max(1.0f, std::min(size.width, size.height)));
    const Vec2 centre(box.width * 0.5f, box.height * 0.5f);
    picture->setPosition(centre);
    DrawNode* stencil = DrawNode::create();
    stencil->drawSolidCircle(centre, diameter * 0.5f, 0.0f, 100, Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->addChild(picture);
    node->addChild(clip);
    DrawNode* ring = DrawNode::create(3.0f);
    ring->drawCircle(centre, diameter * 0.5f, 0.0f, 100, false, Color4F(1.0f, 0.83f, 0.28f, 1.0f));
    // The ring hangs beside the clipping node, not in it, so the stencil doesn't cut its outer
    // half.
    node->addChild(ring);
    return node;
}

Node* flickDiagram(const Size& box, int team, int uniform) {
    Node* node = Node::create();
    const float unit = std::min(box.width, box.height);
    const Vec2 disc(box.width * 0.3f, box.height * 0.45f);
    const Vec2 finger(disc.x - 0.28f * unit, disc.y - 0.2f * unit);
    const Vec2 ball(box.width * 0.85f, disc.y + 0.25f * unit);
    DrawNode* lines = DrawNode::create(3.0f);
    // Dotted pull from the disc back to the finger.
    for (int i = 0; i < 8; ++i) {
        // The half step centres the dots in eight equal parts, from 1/16 to 15/16 of the way.
        const float t = (float(i) + 0.5f) / 8.0f;
        lines->drawDot(disc + (finger - disc) * t, 0.012f * unit, Color4F(1, 1, 1, 0.9f));
    }
    lines->drawDot(finger, 0.035f * unit, Color4F(1.0f, 0.83f, 0.28f, 1.0f));
    // The flick goes the other way.
    const Vec2 tip = disc + (ball - disc) * 0.78f;
    lines->drawSegment(disc, tip, 0.01f * unit, Color4F(1.0f, 0.83f, 0.28f, 1.0f));
    const Vec2 dir = (ball - disc).getNormalized();
    const Vec2 side(-dir.y, dir.x);
    lines->drawTriangle(tip + dir * (0.06f * unit), tip + side * (0.035f * unit),
                        tip - side * (0.035f * unit), Color4F(1.0f, 0.83f, 0.28f, 1.0f));
    node->addChild(lines);
    Node* piece = crest(team, uniform, Size(0.28f * unit, 0.28f * unit));
    // The crest is laid out from its box's corner, so half the box (0.14 of 0.28) is taken off to
    // centre it on the disc.
    piece->setPosition(disc - Vec2(0.14f * unit, 0.14f * unit));
    node->addChild(piece);
    if (Sprite* b = fitted(Resources::BALL, Size(0.12f * unit, 0.12f * unit))) {
        b->setPosition(ball);
        node->addChild(b);
    }
    return node;
}

}  // namespace menupictures
