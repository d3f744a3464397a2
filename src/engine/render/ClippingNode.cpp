/*
 * Draws the children and the stencil into separate offscreen layers and has the renderer combine
 * them, either at each visit or once into a kept picture. The stencil is retained but is not a
 * child, so enter, exit and visit calls are passed on to it by hand. A new stencil or a different
 * number of children raises version_, which makes the kept picture out of date.
 */
#include "engine/render/ClippingNode.h"

#include "engine/node/ContentChange.h"
#include "engine/render/Renderer.h"

namespace engine {

ClippingNode* ClippingNode::create() {
    return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* node = new ClippingNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->setStencil(stencil);
    node->autorelease();
    return node;
}

ClippingNode::~ClippingNode() {
    if (stencil_) stencil_->release();
}

void ClippingNode::setStencil(Node* stencil) {
    markContentChanged();
    if (stencil == stencil_) return;
    // The new stencil is retained first, so it survives even when the old one was all that held
    // it.
    if (stencil) stencil->retain();
    if (stencil_) {
        if (isRunning() && stencil_->isRunning()) {
            stencil_->onExitTransitionDidStart();
            stencil_->onExit();
        }
        stencil_->release();
    }
    stencil_ = stencil;
    ++version_;
    // When this node is not running yet, the stencil is entered later by onEnter().
    if (stencil_ && isRunning()) {
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

// The stencil is not a child, but its actions and callbacks follow this node's life.
void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    if (!stencil_) {
        // Nothing covers: the children show only when inverted.
        if (inverted_) Node::visit(renderer, parentTransform);
        return;
    }
    AffineTransform transform = parentTransform.concat(getNodeToParentTransform());
    auto clip = [&] {
        renderer.beginLayer();
        // Node::visit() applies this node's own transform itself and so takes the parent's; the
        // stencil is visited directly and needs the combined one.
        Node::visit(renderer, parentTransform);
        int content = renderer.endLayer();
        renderer.beginLayer();
        stencil_->visit(renderer, transform);
        int mask = renderer.endLayer();
        renderer.drawMaskedLayer(content, mask, alphaThreshold_, inverted_);
    };
    if (!keepsResult_ || !Renderer::areShortcutsEnabled()) {
        result_.drop();
        clip();
        return;
    }
    if (childCount_ != getChildrenCount()) {
        childCount_ = getChildrenCount();
        ++version_;
    }
    // On a mismatch clip runs inside a layer the cache has begun, so its own two layers are nested
    // in that one.
    result_.draw(renderer, transform, version_, clip);
}

void ClippingNode::setKeepsResult(bool keep) {
    keepsResult_ = keep;
    if (!keep) result_.drop();
}

}  // namespace engine
