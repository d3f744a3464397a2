// The planner alone, on copies of a real match's world: the same situation and seed always give the
// same decision (on the worker thread too), the seed moves the shaky hand of the lower levels, and a
// release always lies in the window and off the disc, also for a disc in a corner.
#include <cmath>

#include "cpu/ComputerPlayer.h"
#include "cpu/CpuMatchFixture.h"
#include "cpu/Planner.h"
#include "cpu/ThinkingWorker.h"
#include "pieces/GoalKeeper.h"
#include "pieces/SoccerTeam.h"

namespace {

bool sameDecision(const cpu::Decision& a, const cpu::Decision& b) {
    return a.kind == b.kind && a.index == b.index && a.release.x == b.release.x &&
           a.release.y == b.release.y && a.score == b.score && a.rollouts == b.rollouts;
}

}  // namespace

class PlannerTest : public CpuMatchFixture {
  protected:
    cpu::Situation situation(int team) {
        cpu::Situation s;
        EXPECT_TRUE(cpu::ComputerPlayer::situationFor(*layer, team, s));
        return s;
    }
};

TEST_F(PlannerTest, SameSituationAndSeedGiveTheSameDecisionOnAnyThread) {
    startFirstPeriod();
    const cpu::Situation s = situation(2);  // kick-off, team 2 to play
    cpu::ThinkingWorker worker;
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        const cpu::Decision first = cpu::decide(s, cpu::Level::of(level), 42);
        ASSERT_EQ(first.kind, cpu::Decision::FLICK);
        EXPECT_TRUE(sameDecision(first, cpu::decide(s, cpu::Level::of(level), 42)));
        const uint64_t id = worker.ask(s, cpu::Level::of(level), 42);
        EXPECT_TRUE(sameDecision(first, worker.waitFor(id)));
        EXPECT_TRUE(worker.answer(id).has_value());
    }
    // Another seed, another shake of level 1's hand.
    const cpu::Decision a = cpu::decide(s, cpu::Level::of(1), 42);
    const cpu::Decision b = cpu::decide(s, cpu::Level::of(1), 43);
    EXPECT_FALSE(a.release.x == b.release.x && a.release.y == b.release.y);
}

TEST_F(PlannerTest, ReleasesLieInTheWindowAndOffTheDisc) {
    startFirstPeriod();
    const engine::Size window = layer->winSize;
    const float d = layer->getField()->pieceDiameter;
    // Kickers pressed into corners and against walls, the ball beside them, so that the best pulls would
    // leave the window.
    struct Case {
        engine::Vec2 kicker, ball;
    } cases[] = {{{260, 70}, {330, 120}}, {{1020, 540}, {940, 480}}, {{640, 40}, {640, 140}}};
    for (const Case& c : cases) {
        setUpShot(1, c.kicker, c.ball, layer->team1->goalKeeper->getPosition(),
                  {{640, 560}, {400, 300}, {900, 306}});
        const cpu::Situation s = situation(2);
        for (int level = 1; level <= 3; ++level) {
            SCOPED_TRACE(testing::Message()
                         << "kicker " << c.kicker.x << "," << c.kicker.y << " level " << level);
            const cpu::Decision decision = cpu::decide(s, cpu::Level::of(level), 9);
            ASSERT_EQ(decision.kind, cpu::Decision::FLICK);
            const engine::Vec2 at = decision.release;
            EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x <= window.width && at.y <= window.height);
            EXPECT_TRUE(cpu::releasesOffDisc(c.kicker, at, d));
        }
    }
}
