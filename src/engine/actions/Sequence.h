#pragma once
// Runs actions one after another; its duration is the sum of theirs. Instant actions inside run exactly
// once, at their place in the order; every action is stepped to its end (update(1.0)) before the next one
// starts, so a sequence of move, fade and remove lands exactly on the end values.
#include <cstddef>
#include <vector>

#include "engine/actions/ActionInterval.h"

namespace engine {

class Sequence : public ActionInterval {
  public:
    /// Sequence::create(a, b, c) or Sequence::create(a, b, c, nullptr); null entries are skipped.
    template <typename... Actions>
    static Sequence* create(Actions... actions) {
        return createWithVector(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ~Sequence() override;

  private:
    std::vector<FiniteTimeAction*> actions_;  // retained
    std::vector<float> ends_;                 // end time of each action in seconds
    size_t current_ = 0;
    bool currentStarted_ = false;
};

}  // namespace engine
