#pragma once
// An action with no duration: it does its work in its single step.
#include "engine/actions/FiniteTimeAction.h"

namespace engine {

class ActionInstant : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    ActionInstant* clone() const override = 0;

  protected:
    ActionInstant() = default;
    bool done_ = false;
};

}  // namespace engine
