#pragma once
// Moves a node by an offset; the last step sets start + offset exactly.
#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

class MoveBy : public ActionInterval {
  public:
    /// Moves the target by `delta` (parent space, points) in `duration` seconds.
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    Vec2 start_;
    Vec2 delta_;
};

}  // namespace engine
