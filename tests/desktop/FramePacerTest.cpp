// The window's frame timetable: frames on time run one by one, a late frame brings the ones it missed
// at once (the game's time keeps up with the wall clock), and a stall beyond the limit starts the
// timetable again instead of racing through the gap.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "run/FramePacer.h"

namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

struct PacerCase {
    const char* name;
    std::vector<int> checksMs;  // wall times, from the start, at which the loop asks for due frames
    std::vector<int> due;       // the frames due at each
    std::vector<int> lateMs;    // how late the turn began after the first of them was due (when any)
    int caughtUp;
    int skipped;
};

}  // namespace

TEST(FramePacerTest, FramesFollowTheWallClockAndLateOnesCatchUp) {
    // 40 ms frames, at most 4 back to back.
    const PacerCase cases[] = {
        {"on time", {0, 39, 40, 80, 120}, {1, 0, 1, 1, 1}, {0, 0, 0, 0, 0}, 0, 0},
        {"a little late each time keeps the timetable", {0, 45, 85, 125}, {1, 1, 1, 1}, {0, 5, 5, 5}, 0, 0},
        {"one late frame brings the one it missed", {0, 85, 120}, {1, 2, 1}, {0, 45, 0}, 1, 0},
        {"three frames late", {0, 160, 200}, {1, 4, 1}, {0, 120, 0}, 3, 0},
        {"a stall beyond the limit starts again from then",
         {0, 400, 420, 440},
         {1, 4, 0, 1},
         {0, 360, 0, 0},
         3,
         6},
        {"asked twice within a frame", {0, 10, 20, 40}, {1, 0, 0, 1}, {0, 0, 0, 0}, 0, 0},
    };
    for (const PacerCase& c : cases) {
        FramePacer pacer(milliseconds(40), 4);
        const Clock::time_point start{};
        pacer.start(start);
        int run = 0;
        for (size_t i = 0; i < c.checksMs.size(); ++i) {
            const int due = pacer.framesDue(start + milliseconds(c.checksMs[i]));
            EXPECT_EQ(due, c.due[i]) << c.name << ", at " << c.checksMs[i] << " ms";
            if (due > 0) {
                EXPECT_EQ(start + milliseconds(c.checksMs[i]) - pacer.lastDue(), milliseconds(c.lateMs[i]))
                    << c.name << ", at " << c.checksMs[i] << " ms";
            }
            run += due;
            EXPECT_GT(pacer.nextDue(), start + milliseconds(c.checksMs[i])) << c.name;
        }
        EXPECT_EQ(pacer.caughtUpFrames(), uint64_t(c.caughtUp)) << c.name;
        EXPECT_EQ(pacer.skippedFrames(), uint64_t(c.skipped)) << c.name;
        // Frames run and given up together account for the wall time (to the frame in progress).
        const int last = c.checksMs.back();
        EXPECT_EQ(run + c.skipped, last / 40 + 1) << c.name;
    }
}
