#pragma once
// Removes the target from its parent (the last step of many sequences).
#include "engine/actions/ActionInstant.h"

namespace engine {

class RemoveSelf : public ActionInstant {
  public:
    /// With `cleanup` the removed node's actions and callbacks end too.
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    void update(float t) override;

  private:
    bool cleanup_ = true;
};

}  // namespace engine
