#pragma once
// Runs actions at the same time; its duration is the longest of theirs. Each reaches its end exactly.
#include <array>
#include <cstddef>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/base/SmallObjectPool.h"

namespace engine {

class Spawn : public ActionInterval {
  public:
    template <typename... Actions>
    static Spawn* create(Actions... actions) {
        const std::array<FiniteTimeAction*, sizeof...(Actions)> list{
            static_cast<FiniteTimeAction*>(actions)...};
        return createWithList(list.data(), list.size());
    }
    static Spawn* createWithVector(const std::vector<FiniteTimeAction*>& actions) {
        return createWithList(actions.data(), actions.size());
    }
    /// The `count` actions at `actions`.
    static Spawn* createWithList(FiniteTimeAction* const* actions, size_t count);
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ~Spawn() override;

  private:
    std::vector<FiniteTimeAction*, PoolAllocator<FiniteTimeAction*>> actions_;  // retained
    std::vector<bool, PoolAllocator<bool>> finished_;
};

}  // namespace engine
