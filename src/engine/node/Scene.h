#pragma once
// The root of a drawn tree: the Director runs one scene at a time from its scene stack. Its content
// size is the window size (points) and its anchor is the bottom-left corner.
#include "engine/node/Node.h"

namespace engine {

class Scene : public Node {
  public:
    static Scene* create();
    /// A new scene holding `layer`, a node just made with new: initialises it and hands it to the scene,
    /// which keeps it. Null when the layer's init() fails (the layer is freed) or the scene cannot be made.
    static Scene* createWithLayer(Node* layer);
    bool init() override;

  protected:
    Scene() = default;
};

}  // namespace engine
