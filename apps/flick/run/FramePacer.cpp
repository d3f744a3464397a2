#include "run/FramePacer.h"

#include <algorithm>

FramePacer::FramePacer(Clock::duration interval, int maxFramesAtOnce)
    : interval_(std::max(interval, Clock::duration(1))), maxFramesAtOnce_(std::max(1, maxFramesAtOnce)) {}

void FramePacer::start(Clock::time_point now) {
    due_ = now;
}

int FramePacer::framesDue(Clock::time_point now) {
    if (now < due_) return 0;
    const int64_t due = int64_t((now - due_) / interval_) + 1;
    if (due > maxFramesAtOnce_) {
        // Too far behind to catch up unnoticed: run the most allowed, give up the rest, and keep the
        // timetable's phase from now on.
        skipped_ += uint64_t(due - maxFramesAtOnce_);
        caughtUp_ += uint64_t(maxFramesAtOnce_ - 1);
        lastDue_ = due_;
        due_ = now + interval_;
        return maxFramesAtOnce_;
    }
    caughtUp_ += uint64_t(due - 1);
    lastDue_ = due_;
    due_ += interval_ * due;
    return int(due);
}
