#pragma once
// Runs timed callbacks on the game thread, once a frame: per-frame updates (by priority, lower first),
// then keyed callbacks in the order they were scheduled. Every callback belongs to a target (normally a
// node) and a key; scheduling an existing (target, key) again replaces it (new callback, timing restarts).
// Scheduling and unscheduling are safe from inside any callback (a callback may unschedule itself or others);
// new callbacks first run on the next frame. Times are seconds.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Scheduler {
  public:
    using Callback = std::function<void(float dt)>;
    /// `repeat` value for callbacks that never end.
    static constexpr unsigned int REPEAT_FOREVER = 0xfffffffe;

    Scheduler();
    ~Scheduler();

    /// Calls `callback` every `interval` seconds (0: every frame), first after `delay`, then `repeat`
    /// more times (REPEAT_FOREVER: no end). Elapsed time accumulates, and the part beyond the interval is
    /// kept for the next call: with 1/30 s frames, a 1 s interval fires on every 30th frame.
    void schedule(const Callback& callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(const Callback& callback, void* target, float interval, bool paused,
                  const std::string& key);
    /// Ends the callback (target, key); nothing happens when there is none.
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;

    /// Calls `update` every frame with priority `priority` (lower runs earlier); one per target.
    void scheduleUpdate(void* target, int priority, bool paused, const Callback& update);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(void* target) const;

    /// Ends every callback and the update of `target`.
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    /// A paused target's callbacks keep their state but do not run.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    /// Multiplies every dt (1 = real time).
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    /// Queues `function` to run on the game thread at the start of the next update. Thread-safe.
    void performInGameThread(std::function<void()> function);

    /// Advances all callbacks by `dt` seconds (before the time scale).
    void update(float dt);

  private:
    struct Timer;
    struct UpdateEntry;
    bool isPaused(void* target) const;
    void sweep();

    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<UpdateEntry>> updates_;
    std::unordered_map<void*, bool> paused_;
    std::vector<std::function<void()>> gameThreadFunctions_;
    std::mutex gameThreadMutex_;
    float timeScale_ = 1.0f;
    bool updating_ = false;
    bool needsSweep_ = false;
    uint64_t nextSequence_ = 0;
};

}  // namespace engine
