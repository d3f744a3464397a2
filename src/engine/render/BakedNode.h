#pragma once
// A node for content that does not change: the first time it is drawn, it and its children are drawn
// into a picture of the area they cover, and from then on that one picture is drawn instead (opaque
// content as a plain copy). The picture is made again when the renderer changes (a new backend, a
// resized window), when the node's place on the screen changes, when children are added or removed,
// and after invalidate(); a change inside a child needs invalidate().
#include "engine/node/Node.h"

namespace engine {

class Texture2D;

class BakedNode : public Node {
  public:
    static BakedNode* create();
    ~BakedNode() override;

    /// The picture is made again at the next draw.
    void invalidate() { dirty_ = true; }
    /// True once the content is drawn from its picture (diagnostics, tests).
    bool isBaked() const { return picture_ != nullptr && !dirty_; }

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

  protected:
    BakedNode() = default;

  private:
    void drop();

    Texture2D* picture_ = nullptr;  // retained
    Rect area_;                     // where the picture goes, screen points
    AffineTransform bakedWith_;
    uint64_t generation_ = 0;
    size_t childCount_ = 0;
    bool dirty_ = true;
};

}  // namespace engine
