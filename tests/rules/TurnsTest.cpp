// The turn questions the pieces and the ball ask, answered from the team's real state machine.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "rules/FaultKickState.h"
#include "rules/SelectKickPlayerState.h"
#include "rules/TeamGKPreparingState.h"
#include "rules/TeamKickState.h"
#include "rules/TeamPlayingState.h"
#include "rules/TeamWaitingState.h"
#include "rules/Turns.h"
#include "support/MatchHarness.h"

namespace {

class TurnQuestions : public RunningMatch {};

// Gives every state class an entry function of the same signature, so the table can store them as
// plain function pointers. The state machine takes ownership of the new state.
template <typename S>
void enter(SoccerTeam* team, Field* field) {
    team->getFSM()->ChangeState(std::make_unique<S>(field));
}

// Each of the first five states answers yes to one question only. TeamGKPreparingState has no
// local question of its own, so its row expects no from all five.
TEST_F(TurnQuestions, EachLocalStateAnswersItsOwnQuestionOnly) {
    struct Case {
        const char* state;
        void (*enter)(SoccerTeam*, Field*);
        bool playing, kicking, selecting, foulKicking, waiting;
    };
    const Case cases[] = {
        {"TeamPlayingState", enter<TeamPlayingState>, true, false, false, false, false},
        {"TeamKickState", enter<TeamKickState>, false, true, false, false, false},
        {"SelectKickPlayerState", enter<SelectKickPlayerState>, false, false, true, false, false},
        {"FaultKickState", enter<FaultKickState>, false, false, false, true, false},
        {"TeamWaitingState", enter<TeamWaitingState>, false, false, false, false, true},
        {"TeamGKPreparingState", enter<TeamGKPreparingState>, false, false, false, false, false},
    };
    startFirstPeriod();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        c.enter(team1(), field());
        // Stops the test if the change did not take place, since the answers below would then
        // describe another state.
        ASSERT_EQ(team1()->getFSM()->getCurrentState()->name, c.state);
        EXPECT_EQ(Turns::isPlaying(team1()), c.playing);
        EXPECT_EQ(Turns::isKicking(team1()), c.kicking);
        EXPECT_EQ(Turns::isSelectingKicker(team1()), c.selecting);
        EXPECT_EQ(Turns::isFoulKicking(team1()), c.foulKicking);
        EXPECT_EQ(Turns::isWaiting(team1()), c.waiting);
        // The local match never enters a connected state.
        EXPECT_FALSE(Turns::isPlayingConnected(team1()));
        EXPECT_FALSE(Turns::isShootingConnected(team1()));
        EXPECT_FALSE(Turns::wasPreparingKeeperConnected(team1()));
    }
}

TEST_F(TurnQuestions, NoTeamAnswersNoToEverything) {
    // The list compiles only because all eight functions share one signature, which lets the loop
    // deduce a single pointer type. A null team must give false from each of them, so callers can
    // ask before a team exists.
    for (const auto& ask : {Turns::isPlaying, Turns::isKicking, Turns::isSelectingKicker,
                            Turns::isFoulKicking, Turns::isWaiting, Turns::isPlayingConnected,
                            Turns::isShootingConnected, Turns::wasPreparingKeeperConnected}) {
        EXPECT_FALSE(ask(nullptr));
    }
}

}  // namespace
