#pragma once
// The root of a drawn tree: the Director runs one scene at a time from its scene stack. Its content
// size is the window size (points) and its anchor is the bottom-left corner.
#include "engine/Node.h"

namespace engine {

class Scene : public Node {
  public:
    static Scene* create();
    bool init() override;

  protected:
    Scene() = default;
};

}  // namespace engine
