#pragma once
// Runs an action with progress t^rate: slow start, fast end.
#include "engine/actions/ActionEase.h"

namespace engine {

class EaseIn : public ActionEase {
  public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
    void update(float t) override;
};

}  // namespace engine
