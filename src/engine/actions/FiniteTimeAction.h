#pragma once
// An action with a known duration (seconds); the base of instant and interval actions.
#include "engine/actions/Action.h"

namespace engine {

class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    FiniteTimeAction* clone() const override = 0;

  protected:
    FiniteTimeAction() = default;
    float duration_ = 0.0f;
};

}  // namespace engine
