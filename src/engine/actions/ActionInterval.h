#pragma once
// An action spread over a duration (seconds). step() accumulates elapsed time and calls update() with
// elapsed / duration (the first step already counts its dt); the last step calls update(1.0) exactly, so
// the action lands on its end values.
#include "engine/actions/FiniteTimeAction.h"

namespace engine {

class ActionInterval : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getElapsed() const { return float(elapsed_); }
    ActionInterval* clone() const override = 0;

  protected:
    ActionInterval() = default;
    bool initWithDuration(float seconds);

    double elapsed_ = 0.0;  // seconds, double so that many small frames add up exactly enough
    bool firstTick_ = true;
    bool done_ = false;
};

}  // namespace engine
