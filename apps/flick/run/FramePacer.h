#pragma once
// The window's frame schedule: one frame every animation interval of wall time, on a fixed timetable
// (a frame that starts late does not push the later ones back). A frame that comes late is followed at
// once by the frames it missed, stepped without drawing, so that the game's time keeps up with the
// wall clock; after a stall longer than the catch-up limit (the program stopped, the machine asleep)
// the timetable starts again from now instead of running the whole gap.
#include <chrono>
#include <cstdint>

class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    /// `interval`: the time of one frame; `maxFramesAtOnce`: the most frames run back to back.
    explicit FramePacer(Clock::duration interval, int maxFramesAtOnce = 8);

    /// Starts the timetable: the first frame is due at `now`.
    void start(Clock::time_point now);
    /// The frames due at `now` (0 when the next is still to come), which the caller runs back to back,
    /// drawing only the last; the timetable moves on past them.
    int framesDue(Clock::time_point now);
    /// When the next frame is due.
    Clock::time_point nextDue() const { return due_; }
    /// When the first of the frames the last framesDue() gave was due: when the turn running them should
    /// have begun.
    Clock::time_point lastDue() const { return lastDue_; }

    /// Frames run to catch up (stepped without being drawn).
    uint64_t caughtUpFrames() const { return caughtUp_; }
    /// Frames given up after stalls longer than the catch-up limit.
    uint64_t skippedFrames() const { return skipped_; }

  private:
    Clock::duration interval_;
    int maxFramesAtOnce_;
    Clock::time_point due_{};
    Clock::time_point lastDue_{};
    uint64_t caughtUp_ = 0;
    uint64_t skipped_ = 0;
};
