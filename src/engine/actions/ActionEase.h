#pragma once
// Base of actions that run an inner interval action with a reshaped progress curve.
#include "engine/actions/ActionInterval.h"

namespace engine {

class ActionEase : public ActionInterval {
  public:
    void startWithTarget(Node* target) override;
    void stop() override;
    ~ActionEase() override;
    ActionInterval* getInnerAction() const { return inner_; }

  protected:
    ActionEase() = default;
    bool initWithAction(ActionInterval* action, float rate);
    ActionInterval* inner_ = nullptr;  // retained
    float rate_ = 2.0f;
};

}  // namespace engine
