#pragma once
// Runs an action with progress t^rate reversed (1 - (1 - t)^rate): fast start, slow end.
#include "engine/actions/ActionEase.h"

namespace engine {

class EaseOut : public ActionEase {
  public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;
    void update(float t) override;
};

}  // namespace engine
