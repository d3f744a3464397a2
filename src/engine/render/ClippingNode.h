#pragma once
// Draws its children only where its stencil node covers the screen (or, inverted, only where it does
// not). The stencil (for example a DrawNode solid circle or a sprite with transparent parts) is drawn in
// this node's space but not shown; a pixel counts as covered when the stencil's alpha there is above the
// alpha threshold (default 1: any coverage at all). Clipping draws through two offscreen layers; a node
// whose stencil and children do not change can keep its result as a picture (setKeepsResult).
#include "engine/node/ContentChange.h"
#include "engine/node/Node.h"
#include "engine/render/BakedNode.h"

namespace engine {

class ClippingNode : public Node {
  public:
    static ClippingNode* create();
    /// Retains `stencil`.
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;

    Node* getStencil() const { return stencil_; }
    void setStencil(Node* stencil);
    /// 0..1; a pixel is covered when the stencil's alpha / 255 is above it (at 1 or more: when it is
    /// above 0).
    void setAlphaThreshold(float threshold) {
        alphaThreshold_ = threshold;
        ++version_;
        markContentChanged();
    }
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setInverted(bool inverted) {
        inverted_ = inverted;
        ++version_;
        markContentChanged();
    }
    bool isInverted() const { return inverted_; }
    /// The clipped result is drawn once and kept as a picture, made again when the node moves on the
    /// screen, its children are added or removed, a setting here changes or the renderer changes.
    void setKeepsResult(bool keep);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

  protected:
    ClippingNode() = default;

  private:
    Node* stencil_ = nullptr;  // retained
    float alphaThreshold_ = 1.0f;
    bool inverted_ = false;
    bool keepsResult_ = false;
    PictureCache result_;
    uint64_t version_ = 0;
    size_t childCount_ = 0;
};

}  // namespace engine
