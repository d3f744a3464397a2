#pragma once
// Calls a function once, at its place in a sequence.
#include <functional>

#include "engine/actions/ActionInstant.h"

namespace engine {

class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(const std::function<void()>& function);
    CallFunc* clone() const override;
    void update(float t) override;

  private:
    std::function<void()> function_;
};

}  // namespace engine
