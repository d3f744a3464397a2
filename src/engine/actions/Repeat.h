#pragma once
// Runs an action a given number of times in a row; each round restarts it and ends it exactly.
#include "engine/actions/ActionInterval.h"

namespace engine {

class Repeat : public ActionInterval {
  public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ~Repeat() override;
    FiniteTimeAction* getInnerAction() const { return inner_; }

  private:
    FiniteTimeAction* inner_ = nullptr;  // retained
    unsigned int times_ = 1;
    unsigned int completed_ = 0;
};

}  // namespace engine
