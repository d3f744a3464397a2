/*
 * Keeps two lists of callbacks, keyed timers and prioritised per-frame updates, and walks both in
 * update() after running the functions queued for the game thread. Removing a callback only marks
 * its entry; sweep() erases the marked ones and is held back while updating_ is set, so an entry
 * stays alive while its callback runs. Entries added during a walk are marked fresh and sit out
 * until the next update. The paused state is kept per target in one map that both lists consult.
 * Only the queue of game-thread functions is guarded by the mutex; the lists and the map are used
 * without a lock.
 */
#include "engine/node/Scheduler.h"

#include <algorithm>

#include "engine/base/SmallObjectPool.h"

namespace engine {

namespace {
// Tolerance for comparing accumulated float frame times with an interval (seconds).
constexpr double TIME_EPSILON = 1e-6;
}  // namespace

// Made for every callback scheduled (a state's one-shot timer among them): from the small-object pool.
struct Scheduler::Timer : Pooled {
    void* target;
    std::string key;
    Callback callback;
    float interval;
    unsigned int repeat;  // extra runs after the first
    float delay;
    // Time gathered towards the delay while useDelay is set, and towards the next interval after
    // that.
    double elapsed = 0.0;
    bool useDelay;
    unsigned int timesExecuted = 0;
    bool removed = false;
    bool fresh;  // added during the current update: first runs on the next one
};

struct Scheduler::UpdateEntry {
    void* target;
    int priority;
    Callback callback;
    uint64_t sequence;
    bool removed = false;
    bool fresh;
};

// Defined here, where Timer and UpdateEntry are complete types: the unique_ptr members cannot
// destroy them from the header, which only declares them.
Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::schedule(const Callback& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    if (!callback) return;
    // The paused state belongs to the target, so the argument counts only when the target has no
    // entry yet; a second callback cannot pause or resume the first. unschedule() leaves the entry
    // in place.
    if (paused_.find(target) == paused_.end()) paused_[target] = paused;
    for (auto& timer : timers_) {
        if (!timer->removed && timer->target == target && timer->key == key) {
            // The old timer may be the one whose callback is making this call, so it is marked
            // here and erased later.
            timer->removed = true;
            needsSweep_ = true;
        }
    }
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = callback;
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    // Without a delay the first run comes after one full interval: interval 2 and repeat 0 give a
    // single run at 2 s. A single run with no interval takes the delay path with a delay of 0 and
    // fires on its first turn.
    timer->useDelay = delay > 0.0f || (repeat == 0 && interval <= 0.0f);
    timer->fresh = updating_;
    timers_.push_back(std::move(timer));
    if (!updating_) sweep();
}

void Scheduler::schedule(const Callback& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    for (auto& timer : timers_) {
        if (!timer->removed && timer->target == target && timer->key == key) {
            timer->removed = true;
            needsSweep_ = true;
        }
    }
    if (!updating_) sweep();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    for (const auto& timer : timers_)
        if (!timer->removed && timer->target == target && timer->key == key) return true;
    return false;
}

// The target alone identifies an update, so a second call replaces the first even when the
// priority differs.
void Scheduler::scheduleUpdate(void* target, int priority, bool paused, const Callback& update) {
    if (!update) return;
    if (paused_.find(target) == paused_.end()) paused_[target] = paused;
    for (auto& entry : updates_) {
        if (!entry->removed && entry->target == target) {
            entry->removed = true;
            needsSweep_ = true;
        }
    }
    auto entry = std::make_unique<UpdateEntry>();
    entry->target = target;
    entry->priority = priority;
    entry->callback = update;
    entry->sequence = nextSequence_++;
    entry->fresh = updating_;
    // Keep the list ordered by priority, then by scheduling order.
    auto at =
        std::upper_bound(updates_.begin(), updates_.end(), entry,
                         [](const std::unique_ptr<UpdateEntry>& a, const std::unique_ptr<UpdateEntry>& b) {
                             // Comparing by priority alone makes upper_bound stop after the equal
                             // entries: with priorities 0, 0, 5 in the list, a new 0 goes in at
                             // index 2.
                             return a->priority < b->priority;
                         });
    updates_.insert(at, std::move(entry));
    if (!updating_) sweep();
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto& entry : updates_) {
        if (!entry->removed && entry->target == target) {
            entry->removed = true;
            needsSweep_ = true;
        }
    }
    if (!updating_) sweep();
}

bool Scheduler::isUpdateScheduled(void* target) const {
    for (const auto& entry : updates_)
        if (!entry->removed && entry->target == target) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (auto& timer : timers_)
        if (timer->target == target) timer->removed = true;
    for (auto& entry : updates_)
        if (entry->target == target) entry->removed = true;
    // Forgets the pause as well, so the next callback scheduled for this target follows its own
    // paused argument.
    paused_.erase(target);
    needsSweep_ = true;
    if (!updating_) sweep();
}

void Scheduler::unscheduleAll() {
    for (auto& timer : timers_) timer->removed = true;
    for (auto& entry : updates_) entry->removed = true;
    paused_.clear();
    needsSweep_ = true;
    if (!updating_) sweep();
}

void Scheduler::pauseTarget(void* target) {
    // This makes an entry even for a target with nothing scheduled; callbacks added later then
    // start paused, whatever their argument says.
    paused_[target] = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = paused_.find(target);
    if (it != paused_.end()) it->second = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    return isPaused(target);
}

bool Scheduler::isPaused(void* target) const {
    auto it = paused_.find(target);
    return it != paused_.end() && it->second;
}

void Scheduler::performInGameThread(std::function<void()> function) {
    std::lock_guard<std::mutex> lock(gameThreadMutex_);
    gameThreadFunctions_.push_back(std::move(function));
}

// remove_if keeps the survivors in order, which both lists rely on: priority for updates,
// scheduling order for timers. Callers hold it back during a walk, since update() uses raw
// pointers to the entries.
void Scheduler::sweep() {
    if (!needsSweep_) return;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->removed; }),
                  timers_.end());
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const auto& u) { return u->removed; }),
                   updates_.end());
    needsSweep_ = false;
}

void Scheduler::update(float rawDt) {
    float dt = rawDt * timeScale_;

    // The queue is swapped out under the lock and run after its release, so a queued function can
    // call performInGameThread() without blocking on the mutex; what it adds waits for the next
    // update.
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(gameThreadMutex_);
        functions.swap(gameThreadFunctions_);
    }
    // updating_ is still false here, so callbacks scheduled by these functions are not fresh and
    // take part in this same update.
    for (auto& function : functions) function();

    updating_ = true;
    // Entries are kept alive (only marked) while updating, so indices stay valid; new ones are appended
    // (timers) or inserted (updates) with `fresh` set and skipped until the next update.
    for (size_t i = 0; i < updates_.size(); ++i) {
        UpdateEntry* entry = updates_[i].get();
        if (entry->removed || entry->fresh || isPaused(entry->target)) continue;
        Callback callback = entry->callback;  // the entry may be replaced from inside
        callback(dt);
    }

    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer* timer = timers_[i].get();
        if (timer->removed || timer->fresh || isPaused(timer->target)) continue;

        // Runs the callback once and tells whether the timer may go on in this frame. Count and
        // removal mark are set before the call, so during its last run the key already counts as
        // free and can be scheduled anew. With repeat 2 the third run makes 3 > 2 and ends the
        // timer.
        auto fire = [&](float value) -> bool {
            Callback callback = timer->callback;
            ++timer->timesExecuted;
            bool last = timer->repeat != REPEAT_FOREVER && timer->timesExecuted > timer->repeat;
            if (last) {
                timer->removed = true;
                needsSweep_ = true;
            }
            callback(value);
            return !timer->removed && !isPaused(timer->target);
        };

        timer->elapsed += dt;
        if (timer->useDelay) {
            // The tolerance lets a sum such as 0.9999999 reach a delay of 1 instead of firing a
            // frame late.
            if (timer->elapsed + TIME_EPSILON < timer->delay) continue;
            // Time beyond the delay counts towards the first interval: 0.6 s gathered against a
            // delay of 0.5 leaves 0.1.
            timer->elapsed -= timer->delay;
            timer->useDelay = false;
            if (!fire(timer->delay > 0.0f ? timer->delay : dt)) continue;
            // An every-frame timer has had its run for this frame, so it must not fall through to
            // the next block and fire twice.
            if (timer->interval <= 0.0f) {
                timer->elapsed = 0.0;
                continue;
            }
        }
        if (timer->interval <= 0.0f) {
            timer->elapsed = 0.0;
            fire(dt);
            continue;
        }
        // A long frame is caught up in steps: 2.5 s gathered with an interval of 1 fires twice,
        // passing 1 each time, and keeps 0.5. The loop ends early when the callback removes the
        // timer or pauses its target.
        while (timer->elapsed + TIME_EPSILON >= timer->interval) {
            timer->elapsed -= timer->interval;
            if (!fire(timer->interval)) break;
        }
    }
    updating_ = false;

    // Cleared only after both walks, so a timer added by an update callback also waits for the
    // next frame.
    for (auto& timer : timers_) timer->fresh = false;
    for (auto& entry : updates_) entry->fresh = false;
    sweep();
}

}  // namespace engine
