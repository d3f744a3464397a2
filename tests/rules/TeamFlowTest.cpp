// Whole turns played frame by frame on a headless match, with real taps on the buttons and pieces:
// ordinary turns, the announced shot, the foul and its free kick, and goal kicks during a foul kick.
#include <gtest/gtest.h>

#include <string>

#include "config/GameValues.h"
#include "engine/base/Clock.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/DrawNode.h"
#include "engine/render/ProgressTimer.h"
#include "hud/MatchHudLayer.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"
#include "pieces/Joystick.h"
#include "rules/BallStoppedState.h"
#include "rules/FaultKickState.h"
#include "rules/SelectKickPlayerState.h"
#include "rules/TeamGKPreparingState.h"
#include "rules/TeamKickState.h"
#include "rules/TeamPlayingState.h"
#include "rules/TeamState.h"
#include "rules/TeamWaitingState.h"
#include "support/MatchHarness.h"

namespace {

// Begins its tests in a running first period with team 1 playing, team 2 waiting and the bodies at
// rest.
class TeamFlow : public RunningMatch {
  protected:
    void SetUp() override {
        RunningMatch::SetUp();
        startFirstPeriod();
        stopAllBodies();
        setStates<TeamPlayingState, TeamWaitingState>();
        // Gives the layer one frame in the new states, with everything at rest, before a test taps
        // or pushes anything.
        step();
    }

    /// Sends team 1's first piece towards the bottom wall, away from every other body.
    void pushPieceOfTeam1() {
        FieldPiece* piece = team1()->pieces[0];
        piece->body->SetLinearVelocity(b2Vec2(0.0f, -6.0f));
        piece->body->SetAwake(true);
    }

    void tapNode(engine::Node* node) {
        // Read at the moment of the tap, so a node that has moved since the last tap is still hit.
        const engine::Vec2 at = node->getBoundingBox().getCenter();
        tap(at.x, at.y);
    }
};

// Checks both directions in each stepped frame: handing over while something moves fails, and so
// does keeping the turn once all is at rest.
TEST_F(TeamFlow, TurnEndsInTheFirstFrameInWhichEverythingRests) {
    struct Case {
        const char* what;
        int moves;
        int64_t elapsedMillis;  ///< of the turn when the piece starts moving
    };
    // The second case starts at 29900 ms so that time runs out while the piece is still rolling;
    // its single move keeps the move count from being what ends the turn.
    for (const Case& c : {Case{"third move spent", 3, 0}, Case{"time up while moving", 1, 29900}}) {
        SCOPED_TRACE(c.what);
        setStates<TeamPlayingState, TeamWaitingState>();
        // Clock and moves are set after the fresh states are entered, so they count towards the
        // new turn and not the one before.
        engine::Clock::advanceMillis(c.elapsedMillis);
        team1()->moves = c.moves;
        pushPieceOfTeam1();
        int movingFrames = 0;
        for (int frame = 0; frame < 300 && isIn<TeamPlayingState>(team1()); ++frame) {
            step();
            // The pushed piece stays clear of the other bodies, so its own body and the ball's are
            // enough to tell whether everything rests.
            const bool rests = !team1()->pieces[0]->body->IsAwake() && !ball()->body->IsAwake();
            EXPECT_EQ(isIn<TeamPlayingState>(team2()), rests) << "frame " << frame;
            movingFrames += rests ? 0 : 1;
        }
        EXPECT_TRUE(isIn<TeamWaitingState>(team1()));
        EXPECT_TRUE(isIn<TeamPlayingState>(team2()));
        // Guards against an empty pass: a piece that never moved would satisfy the per-frame check
        // straight away.
        EXPECT_GT(movingFrames, 5) << "the piece hardly moved";
        EXPECT_EQ(team1()->moves, 0);
        stopAllBodies();
    }
}

// A timed state that does nothing but feed the bar when asked.
class TimedState : public TeamState {
  public:
    // There is no field behind this state, so it suits calls that work from the team and the timer
    // alone.
    TimedState() : TeamState(nullptr, "TimedState") {}
    void Enter(SoccerTeam*) override {}
    void Execute(SoccerTeam*) override {}
    void Exit(SoccerTeam*) override {}
    bool OnMessage(SoccerTeam*, const Telegram&) override { return false; }
};

TEST_F(TeamFlow, UpdateTurnTimeShowsTheBarOnTheSideTheTeamDefendsNow) {
    struct Case {
        const char* what;
        bool firstTeam;
        int64_t timerMillis;
        float durationMillis;
        bool leftShown;
        float percentage;
    };
    // The percentage is elapsed time over duration, capped at full: 5000 of 10000 ms gives 50,
    // while 45000 of 30000 ms would be 150 and shows as 100.
    const Case cases[] = {
        {"team 1 defends the left goal", true, 5000, 10000.0f, true, 50.0f},
        {"team 2 defends the right goal, time over", false, 45000, 30000.0f, false, 100.0f},
        {"team 1 before its timer runs", true, 0, 30000.0f, true, 0.0f},
    };
    MatchHudLayer* hud = layer->getHud();
    ASSERT_NE(hud, nullptr);
    const TimedState state;
    EXPECT_EQ(state.name, "TimedState");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoccerTeam* team = c.firstTeam ? team1() : team2();
        // Resetting, resuming and then advancing the clock by hand, with no frame stepped in
        // between, makes the timer read exactly timerMillis.
        team->resetTimer();
        team->resumeTimer();
        engine::Clock::advanceMillis(c.timerMillis);
        // Called directly on a state that is not in the team's machine, so the teams' real states
        // don't touch the bars between this call and the checks.
        state.updateTurnTime(team, c.durationMillis);
        EXPECT_EQ(hud->leftTurnTimer->isVisible(), c.leftShown);
        EXPECT_EQ(hud->rightTurnTimer->isVisible(), !c.leftShown);
        EXPECT_FLOAT_EQ((c.leftShown ? hud->leftTurnTimer : hud->rightTurnTimer)->getPercentage(),
                        c.percentage);
    }
}

TEST_F(TeamFlow, KickWhileMovingIsRefusedButAtRestStartsTheShot) {
    // Team 2 passes through playing first, so the state it left last is not waiting. The
    // WasInState check below can then hold only if the tap made it enter waiting once more.
    change<TeamPlayingState>(team2());
    change<TeamWaitingState>(team2());
    pushPieceOfTeam1();
    step();
    ASSERT_FALSE(layer->kickAllowed);
    // Kept for comparing addresses only; it must not be dereferenced after the tap, since the
    // machine has moved on to another state object.
    const State<SoccerTeam>* waitingBefore = team2()->getFSM()->getCurrentState();
    tapNode(layer->kickButton);
    EXPECT_TRUE(isIn<TeamPlayingState>(team1()));
    // The waiting team still entered waiting again.
    EXPECT_TRUE(isIn<TeamWaitingState>(team2()));
    EXPECT_NE(team2()->getFSM()->getCurrentState(), waitingBefore);
    EXPECT_TRUE(team2()->getFSM()->WasInState<TeamWaitingState>());

    stopAllBodies();
    // The same tap is now accepted: one frame with everything at rest is enough for kickAllowed to
    // turn true.
    step();
    ASSERT_TRUE(layer->kickAllowed);
    tapNode(layer->kickButton);
    EXPECT_TRUE(isIn<SelectKickPlayerState>(team1()));
    EXPECT_FALSE(layer->kickButton->isVisible());
}

// Runs the shot twice, because confirming the goalkeeper and letting its time run out must lead to
// the same result; the checks after the branch are shared by both.
TEST_F(TeamFlow, AnnouncedShotWithTheGoalkeeperConfirmedOrTimedOut) {
    for (bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirmed" : "timed out");
        // The first pass leaves team 1 in its kick state, so the second needs the bodies stopped,
        // the turn states restored and a frame stepped before the kick button can be tapped again.
        stopAllBodies();
        setStates<TeamPlayingState, TeamWaitingState>();
        step();
        tapNode(layer->kickButton);
        ASSERT_TRUE(isIn<SelectKickPlayerState>(team1()));

        // Picking a piece: the opponent prepares its goalkeeper in the same frame.
        FieldPiece* kicker = team1()->pieces[1];
        // Read once, so that press and release land on the same point even though a frame runs
        // between them.
        const engine::Vec2 at = kicker->getPosition();
        touchDown(at.x, at.y);
        step();
        touchUp(at.x, at.y);
        step();
        ASSERT_EQ(team1()->kicker, kicker);
        EXPECT_TRUE(isIn<TeamWaitingState>(team1()));
        EXPECT_TRUE(isIn<TeamGKPreparingState>(team2()));
        EXPECT_TRUE(layer->confirmButton->isVisible());
        EXPECT_TRUE(team2()->goalKeeper->getJoystick()->isVisible());
        // Team 2 defends the right goal: the overlay darkening all but that box is shown.
        EXPECT_TRUE(layer->goalKeeperAreaLeft->isVisible());
        EXPECT_EQ(layer->hud->moves, 0);

        if (confirm) {
            tapNode(layer->confirmButton);
        } else {
            // Brackets the limit: after 9.8 s the goalkeeper is still being prepared, and 0.3 s
            // more, 10.1 s in all, must have ended it.
            stepSeconds(9.8f);
            EXPECT_TRUE(isIn<TeamGKPreparingState>(team2())) << "ran out early";
            stepSeconds(0.3f);
        }
        EXPECT_TRUE(isIn<TeamKickState>(team1()));
        EXPECT_TRUE(isIn<TeamWaitingState>(team2()));
        EXPECT_FALSE(layer->confirmButton->isVisible());
        EXPECT_FALSE(team2()->goalKeeper->getJoystick()->isVisible());
        EXPECT_FALSE(layer->goalKeeperAreaLeft->isVisible());
        // The counter went to 0 while the goalkeeper was being placed; the shot itself brings its
        // own allowance of moves.
        EXPECT_EQ(layer->hud->moves, GameValues::MAX_MOVES_PER_PENAULTY);
    }
}

TEST_F(TeamFlow, FoulGivesTheFouledSideAFreeKickFromTheCentre) {
    // Team 1's piece runs straight into a piece of team 2, far from the ball.
    FieldPiece* offender = team1()->pieces[0];
    FieldPiece* victim = team2()->pieces[0];
    const engine::Vec2 target = victim->getPosition();
    // Centres end up one and a half widths apart at the same height. With pieces 40 points wide
    // that is 60 points, leaving a 20-point gap, so the offender starts clear of the victim and
    // hits it head-on.
    offender->setPositionInVexel(
        engine::Vec2(target.x - 1.5f * offender->getBoundingBox().size.width, target.y));
    offender->body->SetLinearVelocity(b2Vec2(12.0f, 0.0f));
    offender->body->SetAwake(true);
    // Stops as soon as the foul is charged, which shows as the offending side preparing its
    // goalkeeper; after 120 frames without one, the assertion below fails the test.
    for (int frame = 0; frame < 120 && !isIn<TeamGKPreparingState>(team1()); ++frame) step();

    ASSERT_TRUE(isIn<TeamGKPreparingState>(team1())) << "no foul was charged";
    EXPECT_TRUE(isIn<TeamWaitingState>(team2()));
    // Team 2 was waiting before the foul and is waiting after it, so its previous state shows that
    // it entered waiting anew.
    EXPECT_TRUE(team2()->getFSM()->WasInState<TeamWaitingState>());
    EXPECT_EQ(team2()->kicker, victim);
    EXPECT_EQ(team1()->faults, 1);

    tapNode(layer->confirmButton);
    ASSERT_TRUE(isIn<FaultKickState>(team2()));
    EXPECT_TRUE(isIn<TeamWaitingState>(team1()));
    EXPECT_TRUE(near(ballPosition(), field()->getBallStartingPos()));
    EXPECT_FALSE(ball()->body->IsAwake());
    // The fouled piece itself becomes the kicker and is moved to the foul-kick spot for the right
    // side, the one team 2 defends in this period.
    EXPECT_TRUE(near(victim->getPosition(), field()->getFaultKickPos(Field::RIGHT), 1.0f));
    EXPECT_EQ(layer->hud->moves, GameValues::MAX_MOVES_PER_PENAULTY);

    // Nobody kicks: after 10 s the foul kick is over, team 1 gets its formation back and plays.
    stepSeconds(10.2f);
    EXPECT_TRUE(isIn<TeamWaitingState>(team2()));
    EXPECT_TRUE(isIn<TeamPlayingState>(team1()));
    // The offender is team 1's first piece, so it returns to that piece's formation point,
    // wherever the collision had left it.
    EXPECT_TRUE(near(offender->getPosition(), field()->getPosInPlayArea(0.2f, 0.2f), 1.0f));
    EXPECT_TRUE(near(ballPosition(), field()->getBallStartingPos()));
}

TEST_F(TeamFlow, GoalKickDuringAFoulKickLetsTheWaitingSidePlay) {
    struct Case {
        const char* what;
        bool team1Kicks;  ///< team 1 takes the foul kick (and team 2 waited), or the reverse
    };
    for (const Case& c :
         {Case{"team 1 kicks, team 2 waited", true}, Case{"team 2 kicks, team 1 waited", false}}) {
        SCOPED_TRACE(c.what);
        // Rebuilds the match for each case. The team pointers are fetched after this, as the
        // earlier ones belong to the match just torn down.
        TearDown();
        SetUp();
        SoccerTeam* kicking = c.team1Kicks ? team1() : team2();
        SoccerTeam* waited = c.team1Kicks ? team2() : team1();
        // The kicker is chosen before the foul kick state is entered, and the bodies are stopped
        // last, so whatever entering the states set in motion is at rest again.
        layer->pickOneKicker(kicking->pieces[1]);
        change<TeamWaitingState>(waited);
        change<FaultKickState>(kicking);
        stopAllBodies();

        // The foul kick ends with the ball at rest in the small box of the side that waited.
        const Field::Side box = waited->getSide(true);
        placeBall(field()->getFieldAreaRect(Field::GOAL_INNER_AREA, box).getCenter());
        // Entering the stopped state is what triggers the goal kick: the checks below follow
        // without a single frame stepped, so both teams must have changed within this call.
        ball()->getFSM()->ChangeState(std::make_unique<BallStoppedState>(field()));

        EXPECT_TRUE(isIn<TeamPlayingState>(waited));
        EXPECT_TRUE(isIn<TeamWaitingState>(kicking));
        const engine::Rect outer = field()->outerAreaRect[box];
        // The goal-kick spot is the corner of the large box on its field side: the right edge for
        // the left box, the left edge for the right one. The y edge switches too, so the two spots
        // lie diagonally opposite.
        const engine::Vec2 corner = box == Field::LEFT ? engine::Vec2(outer.getMaxX(), outer.getMaxY())
                                                       : engine::Vec2(outer.getMinX(), outer.getMinY());
        EXPECT_TRUE(near(ballPosition(), corner, 1.0f)) << "the ball is not on the goal-kick spot";
        // A few frames more show that the new turn holds once the normal updates run again.
        step(5);
        EXPECT_TRUE(isIn<TeamPlayingState>(waited)) << "the goal kick did not last";
    }
}

}  // namespace
