#include "engine/render/BakedNode.h"

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
bool sameTransform(const AffineTransform& x, const AffineTransform& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}
}  // namespace

BakedNode* BakedNode::create() {
    BakedNode* node = new BakedNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

BakedNode::~BakedNode() {
    drop();
}

void BakedNode::drop() {
    if (picture_) picture_->release();
    picture_ = nullptr;
}

void BakedNode::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    if (!Renderer::areShortcutsEnabled()) {
        drop();
        Node::visit(renderer, parentTransform);
        return;
    }
    if (dirty_ || !picture_ || generation_ != renderer.getGeneration() || childCount_ != getChildrenCount() ||
        !sameTransform(bakedWith_, parentTransform)) {
        drop();
        renderer.beginLayer();
        Node::visit(renderer, parentTransform);
        Rect area;
        if (Texture2D* picture = renderer.endLayerAsTexture(area)) {
            picture->retain();
            picture_ = picture;
            area_ = area;
        }
        bakedWith_ = parentTransform;
        generation_ = renderer.getGeneration();
        childCount_ = getChildrenCount();
        dirty_ = false;
    }
    if (!picture_) return;
    const Vec2 corners[4] = {Vec2(area_.getMinX(), area_.getMinY()), Vec2(area_.getMaxX(), area_.getMinY()),
                             Vec2(area_.getMaxX(), area_.getMaxY()), Vec2(area_.getMinX(), area_.getMaxY())};
    renderer.drawTexturedQuad(picture_, Rect(Vec2::ZERO, picture_->getContentSize()), corners,
                              Color4B::WHITE);
}

}  // namespace engine
