#pragma once
// The empty scene at the bottom of the scene stack: on its first frame it reads the host's settings and
// pushes the game scene above itself. Shown again, idle, when the host pops the game scene.
#include "engine/node/Layer.h"

namespace engine {
class Scene;
}

class InitialScene : public engine::Layer {
  public:
    /// A new scene holding an initialised InitialScene layer; null when init fails.
    static engine::Scene* scene();

    /// Schedules launchGame once, on the next frame; false when the layer cannot initialise.
    bool init() override;
    /// Loads the game properties and pushes the selected game scene.
    void launchGame(float dt);
};
