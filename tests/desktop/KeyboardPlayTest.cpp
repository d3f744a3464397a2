/*
 * Feeds key events to a KeyboardPlay installed on the engine's event dispatcher while a match
 * runs, and checks the teams' move counts and discs. Each test sets the two teams' states first if
 * it needs others than the fixture's, then sends keys and lets frames pass. A key event alone is
 * not enough: the frames after it are where its effect on the match is looked for.
 */
#include <gtest/gtest.h>

#include "desktop/KeyboardPlay.h"
#include "rules/SelectKickPlayerState.h"
#include "rules/TeamPlayingState.h"
#include "rules/TeamWaitingState.h"
#include "support/MatchHarness.h"

namespace {

using engine::KeyCode;

class KeyboardPlayTest : public RunningMatch {
  protected:
    void SetUp() override {
        RunningMatch::SetUp();
        startFirstPeriod();
        setStates<TeamPlayingState, TeamWaitingState>();
        keys.install(*engine::Director::getInstance()->getEventDispatcher());
    }
    // Calls afterFrame after every step, so the keyboard code sees each frame of the match once,
    // in order.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            step();
            keys.afterFrame();
        }
    }
    KeyboardPlay keys;
};

// Holding Space pulls the chosen disc back and letting go flicks it towards the aim (at first the ball).
TEST_F(KeyboardPlayTest, HoldingSpaceAndLettingGoFlicksTheChosenDiscAtTheBall) {
    keys.key(KeyCode::TAB, true);  // the second disc, the one facing the ball
    keys.key(KeyCode::TAB, false);
    // One Tab moves the choice from index 0 to index 1.
    FieldPiece* disc = team1()->pieces[1];
    const engine::Vec2 before = disc->getPosition();
    keys.key(KeyCode::SPACE, true);
    frames(30);
    EXPECT_EQ(team1()->moves, 0) << "no flick while Space is held";
    keys.key(KeyCode::SPACE, false);
    frames(20);
    EXPECT_EQ(team1()->moves, 1);
    const engine::Vec2 after = disc->getPosition();
    EXPECT_GT(after.x - before.x, 10.0f) << "towards the ball on the centre spot";
    EXPECT_TRUE(keys.active());
}

TEST_F(KeyboardPlayTest, EnterPicksTheChosenDiscAsTheShooter) {
    setStates<SelectKickPlayerState, TeamWaitingState>();
    keys.key(KeyCode::TAB, true);
    keys.key(KeyCode::TAB, true);  // the third disc
    keys.key(KeyCode::ENTER, true);
    frames(3);
    EXPECT_TRUE(team1()->pieces[2]->isKicker);
    EXPECT_FALSE(team1()->pieces[0]->isKicker);
}

TEST_F(KeyboardPlayTest, TheComputersTeamIsNeverPlayedWithTheKeys) {
    setStates<TeamWaitingState, TeamPlayingState>();
    // Team 2 has the turn here, so the same hold and release that flicks in the first test must
    // leave its moves at 0.
    keys.computerPlays = [](int team) { return team == 2; };
    keys.key(KeyCode::SPACE, true);
    frames(20);
    keys.key(KeyCode::SPACE, false);
    frames(10);
    EXPECT_EQ(team2()->moves, 0);
}

}  // namespace
