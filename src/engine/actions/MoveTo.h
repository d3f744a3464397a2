#pragma once
// Moves a node to a position; the last step sets the position exactly.
#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

class MoveTo : public ActionInterval {
  public:
    /// Moves the target to `position` (parent space, points) in `duration` seconds.
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    Vec2 start_;
    Vec2 end_;
};

}  // namespace engine
