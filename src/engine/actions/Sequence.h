#pragma once
// Runs actions one after another; its duration is the sum of theirs. Instant actions inside run exactly
// once, at their place in the order; every action is stepped to its end (update(1.0)) before the next one
// starts, so a sequence of move, fade and remove lands exactly on the end values.
#include <array>
#include <cstddef>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/base/SmallObjectPool.h"

namespace engine {

class Sequence : public ActionInterval {
  public:
    /// Sequence::create(a, b, c) or Sequence::create(a, b, c, nullptr); null entries are skipped.
    template <typename... Actions>
    static Sequence* create(Actions... actions) {
        const std::array<FiniteTimeAction*, sizeof...(Actions)> list{
            static_cast<FiniteTimeAction*>(actions)...};
        return createWithList(list.data(), list.size());
    }
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions) {
        return createWithList(actions.data(), actions.size());
    }
    /// The `count` actions at `actions`, in order.
    static Sequence* createWithList(FiniteTimeAction* const* actions, size_t count);
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ~Sequence() override;

  private:
    std::vector<FiniteTimeAction*, PoolAllocator<FiniteTimeAction*>> actions_;  // retained
    std::vector<float, PoolAllocator<float>> ends_;  // end time of each action in seconds
    size_t current_ = 0;
    bool currentStarted_ = false;
};

}  // namespace engine
