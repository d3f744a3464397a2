#pragma once
// Rotates a node to an angle in degrees; the last step sets it exactly.
#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

class RotateTo : public ActionInterval {
  public:
    /// Rotates to `degrees` (positive clockwise) the short way round.
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    float start_ = 0.0f;
    float end_ = 0.0f;
    float delta_ = 0.0f;
};

}  // namespace engine
