#pragma once
// In a window a person plays against the computer with the mouse. This listener, served before the
// game's own, takes the person's touches that begin on what the computer plays: its discs at any time,
// the kick button while the computer's team is to move, and the confirm button and joystick while it
// places its goalkeeper. So only the computer moves its team; everything else reaches the game as before.
#include <functional>

#include "engine/base/Types.h"

class MatchLayer;

namespace engine {
class EventDispatcher;
class EventListenerTouchOneByOne;
}  // namespace engine

namespace cpu {

class HumanGuard {
  public:
    /// `computerTouchId`: the touch id the computer's own touches carry, which pass.
    explicit HumanGuard(int computerTouchId);
    ~HumanGuard();
    HumanGuard(const HumanGuard&) = delete;
    HumanGuard& operator=(const HumanGuard&) = delete;

    /// Whether the computer plays team 1 or 2 (asked at every touch, so players may come and go).
    std::function<bool(int team)> computerPlays;
    /// The running match (null when none), and whether a host screen covers it (then nothing is taken).
    std::function<const MatchLayer*()> match;
    std::function<bool()> screenShown;

    /// Registers the listener ahead of the scene's; removed again by the destructor.
    void install(engine::EventDispatcher& dispatcher);
    /// Whether a touch with `touchId` beginning at `at` (screen points) is taken from the game.
    bool takes(int touchId, const engine::Vec2& at) const;

  private:
    int computerTouchId_;
    engine::EventDispatcher* dispatcher_ = nullptr;
    engine::EventListenerTouchOneByOne* listener_ = nullptr;
};

}  // namespace cpu
