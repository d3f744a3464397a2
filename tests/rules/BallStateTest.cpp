// The ball as referee on a real headless match: what a ball path into a goal mouth means in each
// combination of team states, and what happens where the ball stops.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "animations/AnimationDrawer.h"
#include "config/Resources.h"
#include "engine/render/Label.h"
#include "hud/MatchHudLayer.h"
#include "pieces/FieldPiece.h"
#include "rules/BallMovingState.h"
#include "rules/BallStoppedState.h"
#include "rules/FaultKickState.h"
#include "rules/FirstPeriodState.h"
#include "rules/SecondPeriodState.h"
#include "rules/TeamKickState.h"
#include "rules/TeamPlayingState.h"
#include "rules/TeamWaitingState.h"
#include "support/MatchHarness.h"

namespace {

class BallStates : public RunningMatch {
  protected:
    void SetUp() override {
        RunningMatch::SetUp();
        startFirstPeriod();
        stopAllBodies();
    }

    /// Moves the match into its second period (sides swapped), with both teams waiting.
    void enterSecondPeriod() {
        auto second = std::make_unique<SecondPeriodState>(field());
        second->ConfigureState(ball(), team1(), team2());
        layer->getFSM()->ChangeState(std::move(second));
        ASSERT_FALSE(layer->isFirstPeriod());
        stopAllBodies();
    }

    /// Sends the ball, moving, into the goal mouth of `side` and steps until everything rests and the ball
    /// has stopped. Returns the ball's state class on the way (it must have been moving).
    void shootIntoGoal(Field::Side side) {
        const engine::Rect mouth = field()->getFieldAreaRect(Field::GOAL_MOUTH, side);
        const float inwards = side == Field::LEFT ? -1.0f : 1.0f;
        placeBall(mouth.getCenter(), b2Vec2(3.0f * inwards, 0.0f));
        bool sawMoving = false;
        for (int frame = 0; frame < 600; ++frame) {
            step();
            sawMoving = sawMoving || ball()->getFSM()->IsInState<BallMovingState>();
            if (sawMoving && ball()->getFSM()->IsInState<BallStoppedState>()) break;
        }
        ASSERT_TRUE(sawMoving) << "the ball never moved";
        ASSERT_TRUE(ball()->getFSM()->IsInState<BallStoppedState>()) << "the ball never came to rest";
    }

    /// Stops the ball at `position` and lets it judge where it lies.
    void stopBallAt(const engine::Vec2& position) {
        placeBall(position);
        ball()->getFSM()->ChangeState(std::make_unique<BallStoppedState>(field()));
    }

    int goals1() const { return team1()->goals; }
    int goals2() const { return team2()->goals; }
};

// ---- a ball path into a goal mouth --------------------------------------------------------------------

TEST_F(BallStates, ShotIntoTheDefendersGoalIsAGoalAnnouncedOnceAtRest) {
    layer->pickOneKicker(team2()->pieces[1]);
    setStates<TeamWaitingState, TeamKickState>();
    shootIntoGoal(Field::LEFT);  // team 1's goal in the first period

    EXPECT_EQ(goals2(), 1);
    EXPECT_EQ(goals1(), 0);
    EXPECT_EQ(effectsPlayed(Resources::SOUND_GOAL), 1);
    EXPECT_EQ(effectsPlayed(Resources::SOUND_OWN_GOAL), 0);
    // The conceding team plays, the scorer waits, the ball is on the centre spot.
    EXPECT_TRUE(isIn<TeamPlayingState>(team1()));
    EXPECT_TRUE(isIn<TeamWaitingState>(team2()));
    EXPECT_TRUE(near(ballPosition(), field()->getBallStartingPos()));
    // Play stops for the celebration and resumes by itself 3.5 s later.
    EXPECT_TRUE(layer->paused);
    stepSeconds(3.4f);
    EXPECT_TRUE(layer->paused);
    stepSeconds(0.2f);
    EXPECT_FALSE(layer->paused);
    EXPECT_EQ(goals2(), 1) << "the goal was counted again";
}

TEST_F(BallStates, SamePathInAnOrdinaryTurnIsAGoalKick) {
    setStates<TeamWaitingState, TeamPlayingState>();
    shootIntoGoal(Field::LEFT);

    EXPECT_EQ(goals1() + goals2(), 0);
    EXPECT_EQ(effectsPlayed(Resources::SOUND_GOAL), 0);
    EXPECT_FALSE(layer->paused);
    // The defender takes the goal kick from the corner of its large box.
    EXPECT_TRUE(isIn<TeamPlayingState>(team1()));
    EXPECT_TRUE(isIn<TeamWaitingState>(team2()));
    const engine::Rect box = field()->outerAreaRect[Field::LEFT];
    EXPECT_TRUE(near(ballPosition(), engine::Vec2(box.getMaxX(), box.getMaxY()), 1.0f));
}

TEST_F(BallStates, OwnGoalInAnOrdinaryTurnScoresForTheOpponentAndKeepsTheTurn) {
    setStates<TeamPlayingState, TeamWaitingState>();
    team1()->moves = 2;
    shootIntoGoal(Field::LEFT);  // team 1 pushes the ball into its own goal

    EXPECT_EQ(goals2(), 1);
    EXPECT_EQ(goals1(), 0);
    EXPECT_EQ(effectsPlayed(Resources::SOUND_OWN_GOAL), 1);
    EXPECT_EQ(effectsPlayed(Resources::SOUND_GOAL), 0);
    ASSERT_NE(layer->animationDrawer->textLabel, nullptr);
    EXPECT_EQ(layer->animationDrawer->textLabel->getString(), "OWN GOAL");
    EXPECT_TRUE(isIn<TeamPlayingState>(team1()));
    EXPECT_TRUE(isIn<TeamWaitingState>(team2()));
    EXPECT_EQ(team1()->moves, 0);
    EXPECT_EQ(layer->hud->moves, 3);
    EXPECT_TRUE(near(ballPosition(), field()->getBallStartingPos()));
}

TEST_F(BallStates, OwnGoalDuringAFoulKickIsDropped) {
    layer->pickOneKicker(team1()->pieces[1]);
    setStates<FaultKickState, TeamWaitingState>();
    shootIntoGoal(Field::LEFT);

    EXPECT_EQ(goals1() + goals2(), 0);
    EXPECT_EQ(effectsPlayed(Resources::SOUND_OWN_GOAL), 0);
    EXPECT_EQ(effectsPlayed(Resources::SOUND_GOAL), 0);
    EXPECT_FALSE(layer->paused);
    EXPECT_TRUE(isIn<FaultKickState>(team1()));
    EXPECT_TRUE(isIn<TeamWaitingState>(team2()));
}

TEST_F(BallStates, GoalsSwapSidesInTheSecondPeriod) {
    struct Case {
        const char* what;
        bool secondPeriod;
        Field::Side mouth;
        int goals1, goals2;
    };
    // Team 2 shoots while team 1 waits.
    const Case cases[] = {
        {"first period, left goal: team 1's, a goal", false, Field::LEFT, 0, 1},
        {"first period, right goal: team 2's own", false, Field::RIGHT, 1, 0},
        {"second period, right goal: team 1's, a goal", true, Field::RIGHT, 0, 1},
        {"second period, left goal: team 2's own", true, Field::LEFT, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.secondPeriod) enterSecondPeriod();
        layer->pickOneKicker(team2()->pieces[1]);
        setStates<TeamWaitingState, TeamKickState>();
        shootIntoGoal(c.mouth);
        EXPECT_EQ(goals1(), c.goals1);
        EXPECT_EQ(goals2(), c.goals2);
    }
}

// ---- where the ball stops -----------------------------------------------------------------------------

TEST_F(BallStates, BallStoppedInASmallBox) {
    struct Case {
        const char* what;
        bool secondPeriod;
        Field::Side box;
        bool team1Plays;  ///< team 1 plays and team 2 waits, or the reverse
        bool onBorder;    ///< on the box's field-side border line instead of its centre
        bool clearance;   ///< the goalkeeper clears; otherwise a goal kick
    };
    const Case cases[] = {
        {"first period, left box, its defender team 1 plays", false, Field::LEFT, true, false, true},
        {"first period, left box, its defender team 1 waits", false, Field::LEFT, false, false, false},
        {"first period, right box border, defender team 2 plays", false, Field::RIGHT, false, true, true},
        {"second period, right box border, its defender team 1 plays", true, Field::RIGHT, true, true, true},
        {"second period, right box, its defender team 1 waits", true, Field::RIGHT, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.secondPeriod) enterSecondPeriod();
        if (c.team1Plays) {
            setStates<TeamPlayingState, TeamWaitingState>();
        } else {
            setStates<TeamWaitingState, TeamPlayingState>();
        }
        const engine::Rect area = field()->getFieldAreaRect(Field::GOAL_INNER_AREA, c.box);
        const float borderX = c.box == Field::LEFT ? area.getMaxX() : area.getMinX();
        const engine::Vec2 spot = c.onBorder ? engine::Vec2(borderX, area.getMidY()) : area.getCenter();
        stopBallAt(spot);

        if (c.clearance) {
            EXPECT_TRUE(near(ballPosition(), field()->getBallGoalShootPos(c.box)));
            for (SoccerTeam* team : {team1(), team2()}) {
                for (FieldPiece* piece : team->pieces) EXPECT_FALSE(piece->touchEnabled);
            }
            // The clearance comes half a second later, along the field away from that goal.
            step(14);
            EXPECT_FALSE(ball()->body->IsAwake());
            step(2);
            ASSERT_TRUE(ball()->body->IsAwake());
            const float vx = ball()->body->GetLinearVelocity().x;
            EXPECT_TRUE(c.box == Field::LEFT ? vx > 0 : vx < 0) << vx;
        } else {
            // Goal kick: the defender takes over from the corner of its large box.
            SoccerTeam* defender = team1()->getSide(layer->isFirstPeriod()) == c.box ? team1() : team2();
            SoccerTeam* other = defender == team1() ? team2() : team1();
            EXPECT_TRUE(isIn<TeamPlayingState>(defender));
            EXPECT_TRUE(isIn<TeamWaitingState>(other));
            const engine::Rect box = field()->outerAreaRect[c.box];
            const engine::Vec2 corner = c.box == Field::LEFT ? engine::Vec2(box.getMaxX(), box.getMaxY())
                                                             : engine::Vec2(box.getMinX(), box.getMinY());
            EXPECT_TRUE(near(ballPosition(), corner, 1.0f));
        }
    }
}

TEST_F(BallStates, BallStoppedElsewhereLetsThePiecesBeTouched) {
    setStates<TeamPlayingState, TeamWaitingState>();
    layer->setPhysicsEnabledAllButtons(false);
    stopBallAt(field()->getPosInPlayArea(0.5f, 0.8f));
    for (SoccerTeam* team : {team1(), team2()}) {
        for (FieldPiece* piece : team->pieces) EXPECT_TRUE(piece->touchEnabled);
    }
}

TEST_F(BallStates, StopAfterAFoulIsNotJudgedAndClearsTheFlag) {
    setStates<TeamPlayingState, TeamWaitingState>();
    ball()->faultOccurred = true;
    const engine::Vec2 inBox = field()->getFieldAreaRect(Field::GOAL_INNER_AREA, Field::LEFT).getCenter();
    stopBallAt(inBox);
    EXPECT_FALSE(ball()->faultOccurred);
    EXPECT_TRUE(near(ballPosition(), inBox)) << "the ball was moved";
    EXPECT_FALSE(layer->isScheduled("applyGKShoot"));
    EXPECT_TRUE(isIn<TeamPlayingState>(team1()));
    EXPECT_TRUE(isIn<TeamWaitingState>(team2()));
}

TEST_F(BallStates, StoppedBallStartsMovingWhenItsBodyWakes) {
    stopBallAt(field()->getPosInPlayArea(0.5f, 0.5f));
    step();
    EXPECT_TRUE(ball()->getFSM()->IsInState<BallStoppedState>());
    ball()->body->ApplyLinearImpulseToCenter(b2Vec2(2.0f, 0.0f), true);
    step();
    EXPECT_TRUE(ball()->getFSM()->IsInState<BallMovingState>());
}

}  // namespace
