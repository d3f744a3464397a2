#pragma once
// Pictures that catch up with a corrected body. When the peer's positions move a body further than
// MIN_METRES, the body (and its node) take the new place at once; only the picture is drawn where it was
// and slides to the node over SECONDS, so the player sees a short glide instead of a jump.
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
}

class SnapGlides {
  public:
    /// Corrections up to this distance are applied without a glide (metres).
    static constexpr float MIN_METRES = 0.05f;
    /// How long a picture takes to reach its node (seconds).
    static constexpr float SECONDS = 0.2f;

    /// `node` has just moved from `from` to its current position (points). Its picture starts where it
    /// was drawn before the move (a glide still under way goes on from its current place).
    void start(engine::Node* node, const engine::Vec2& from);
    /// Advances every glide by `dt` seconds; a finished glide leaves its picture on its node.
    void advance(float dt);
    /// Every picture back on its node at once.
    void finishAll();
    /// Glides under way.
    int active() const { return int(glides_.size()); }

  private:
    struct Glide {
        engine::Node* node = nullptr;  ///< borrowed: a piece or the ball of the layer that owns this
        engine::Vec2 offset;           ///< where the picture started, relative to the node (points)
        float elapsed = 0.0f;          ///< seconds since the glide started
    };
    static engine::Vec2 offsetAt(const Glide& glide);
    std::vector<Glide> glides_;
};
