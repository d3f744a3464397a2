#pragma once
// Rotates a node by an angle in degrees.
#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

class RotateBy : public ActionInterval {
  public:
    /// Rotates by `degrees` (positive clockwise).
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    float start_ = 0.0f;
    float delta_ = 0.0f;
};

}  // namespace engine
