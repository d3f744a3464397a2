#pragma once
// The frame counter drawn by Director::setDisplayStats: frames run, frames per second and the number of
// nodes in the running scene, in the bottom-left corner (engine use).
#include <cstdint>

namespace engine {

class Label;
class Node;
class Renderer;

class StatsOverlay {
  public:
    StatsOverlay();
    ~StatsOverlay();
    /// `dt` in seconds.
    void draw(Renderer& renderer, uint64_t frames, float dt, Node* scene);

  private:
    Label* label_ = nullptr;  // retained; null when no font is available
    float smoothedDt_ = 0.0f;
};

}  // namespace engine
