#pragma once
// Does nothing for a duration; used inside sequences.
#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
};

}  // namespace engine
