/*
 * Records content into an offscreen layer once, then draws the resulting texture until something
 * it depended on changes. BakedNode::visit() works out the screen transform and the version and
 * passes them to the cache, which compares them with those stored at the last recording. On a
 * mismatch the children are drawn again through Node::visit() and the new picture replaces the
 * old.
 */
#include "engine/render/BakedNode.h"

#include "engine/render/Texture2D.h"

namespace engine {

PictureCache::~PictureCache() {
    drop();
}

void PictureCache::drop() {
    if (picture_) picture_->release();
    picture_ = nullptr;
    made_ = false;
}

bool PictureCache::matches(const Renderer& renderer, const AffineTransform& t, uint64_t version) const {
    const AffineTransform& k = transform_;
    return made_ && version == version_ && generation_ == renderer.getGeneration() && t.a == k.a &&
           t.b == k.b && t.c == k.c && t.d == k.d && t.tx == k.tx && t.ty == k.ty;
}

void PictureCache::keep(Renderer& renderer, const AffineTransform& transform, uint64_t version) {
    drop();
    Rect area;
    if (Texture2D* picture = renderer.endLayerAsTexture(area)) {
        picture->retain();
        picture_ = picture;
        area_ = area;
    }
    transform_ = transform;
    generation_ = renderer.getGeneration();
    version_ = version;
    // Set even when the layer gave no texture, so content that drew nothing is not recorded again
    // every frame.
    made_ = true;
}

void PictureCache::drawPicture(Renderer& renderer) {
    if (!picture_) return;
    // The recording already includes the screen transform, so the corners are plain screen points
    // and no transform is applied here.
    const Vec2 corners[4] = {Vec2(area_.getMinX(), area_.getMinY()), Vec2(area_.getMaxX(), area_.getMinY()),
                             Vec2(area_.getMaxX(), area_.getMaxY()), Vec2(area_.getMinX(), area_.getMaxY())};
    renderer.drawTexturedQuad(picture_, Rect(Vec2::ZERO, picture_->getContentSize()), corners,
                              Color4B::WHITE);
}

BakedNode* BakedNode::create() {
    BakedNode* node = new BakedNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

void BakedNode::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    if (!Renderer::areShortcutsEnabled()) {
        cache_.drop();
        Node::visit(renderer, parentTransform);
        return;
    }
    if (childCount_ != getChildrenCount()) {
        childCount_ = getChildrenCount();
        ++version_;
    }
    const AffineTransform transform = parentTransform.concat(getNodeToParentTransform());
    // `transform` serves only as the cache key; Node::visit() takes the parent's transform, so
    // passing the combined one would apply this node's own twice.
    cache_.draw(renderer, transform, version_, [&] { Node::visit(renderer, parentTransform); });
}

}  // namespace engine
