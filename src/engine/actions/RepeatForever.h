#pragma once
// Runs an interval action over and over until it is stopped (by stopAction, stopActionByTag or the node's
// cleanup). Time left over at the end of a round carries into the next round.
#include "engine/actions/Action.h"

namespace engine {

class ActionInterval;

class RepeatForever : public Action {
  public:
    static RepeatForever* create(ActionInterval* action);
    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    ~RepeatForever() override;
    ActionInterval* getInnerAction() const { return inner_; }

  private:
    ActionInterval* inner_ = nullptr;  // retained
};

}  // namespace engine
