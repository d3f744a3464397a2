// The match layer inside a running pass-and-play match: rest detection, the frame loop while paused,
// pushing pieces out of the goal boxes, clearing the field for a foul kick, halting a drag, the
// goalkeeper's clearance and the host's statistics.
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "animations/AnimationDrawer.h"
#include "animations/SchedulerAnimation.h"
#include "config/GlobalResources.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Label.h"
#include "engine/render/ProgressTimer.h"
#include "hud/MatchHudLayer.h"
#include "pieces/GoalKeeper.h"
#include "pieces/PullLine.h"
#include "rules/BreakTimeState.h"
#include "rules/SecondPeriodState.h"
#include "rules/TeamPlayingState.h"
#include "scenes/GameSnapshot.h"
#include "support/MatchHarness.h"

using engine::Vec2;

namespace {

class MatchLayerTest : public MatchHarness {
  protected:
    void SetUp() override {
        MatchHarness::SetUp();
        startMatch();
        // Past the start delay: the first period runs and team 1 plays.
        stepSeconds(1.5f);
        // Team 1 must be the playing side, because the drag, timer and snapshot tests build on its
        // turn.
        ASSERT_TRUE(layer->team1->getFSM()->IsInState<TeamPlayingState>());
    }

    Field& field() const { return *layer->field; }
    engine::Rect box(Field::Side side) const {
        return field().getFieldAreaRect(Field::GOAL_OUTER_AREA, side);
    }
    /// The piece's body centre, screen points.
    Vec2 centre(const BaseEntity* entity) const {
        // Reads the physics body and not the sprite, so a check sees where the world really holds
        // the entity. The result has been through metres and back, which is why most comparisons
        // allow 0.01.
        return field().getPosInDevice(entity->body->GetPosition());
    }
    float radius(const FieldPiece* piece) const {
        return field().getDistanceInDevice(piece->getVexelRadius());
    }
    /// Puts every piece and the ball far from both boxes, in a row across the middle.
    void clearBoxes() {
        // The teams stand in two columns at x 540 and x 740, 150 points apart in y, with the ball
        // between the columns below them. Tests then move the one piece they are about.
        const float y[] = {150, 300, 450};
        for (int i = 0; i < 3; ++i) {
            layer->team1->pieces[i]->setPositionInVexel(Vec2(540, y[i]));
            layer->team2->pieces[i]->setPositionInVexel(Vec2(740, y[i]));
        }
        layer->ball->setPositionInVexel(Vec2(640, 100));
    }
};

TEST_F(MatchLayerTest, GameSleepsOnlyWhenEveryPieceAndTheBallRest) {
    EXPECT_TRUE(layer->isGameSleeping());

    // Setting a velocity other than zero wakes a Box2D body, however small the value. Rest is thus
    // judged by whether bodies are awake, not by a speed limit.
    layer->ball->body->SetLinearVelocity(b2Vec2(0.01f, 0));  // barely moving, but awake
    EXPECT_FALSE(layer->isGameSleeping());
    layer->ball->stopBody();
    EXPECT_TRUE(layer->isGameSleeping());

    // One moving piece out of six is enough to keep the game awake.
    layer->team2->pieces[2]->body->SetLinearVelocity(b2Vec2(3, 0));
    EXPECT_FALSE(layer->isGameSleeping());
}

TEST_F(MatchLayerTest, WhilePausedAnimationsPlayOnButNothingMovesAndNoMachineRuns) {
    layer->pauseGame();
    const Vec2 before = centre(layer->ball);
    // The velocity stays on the body while the world stands still. The same velocity moves the
    // ball after unPauseGame, which the end of the test relies on.
    layer->ball->body->SetLinearVelocity(b2Vec2(5, 0));
    // A foul-shaped contact waits in the queue: the rule must not judge it while paused.
    layer->collisions.push({layer->team1->pieces[0], layer->team2->pieces[0]});
    layer->animationScheduler->scheduleAnimation(ANIMATION_HALF_TIME);
    const int teamMoves = layer->team1->moves;
    // The playing side's state shows its running turn time on the HUD every frame it is executed.
    const float turnShown = layer->hud->leftTurnTimer->getPercentage();
    // pauseGame leaves the turn timer running. An unchanged percentage on the HUD therefore shows
    // that the state was not executed, and not merely that its timer stood still.
    ASSERT_FALSE(layer->team1->timerPaused);

    step(10);

    EXPECT_EQ(centre(layer->ball), before) << "the world is not stepped";
    EXPECT_EQ(layer->team1->faults + layer->team2->faults, 0) << "the foul rule does not run";
    EXPECT_EQ(layer->collisions.size(), 1u);
    EXPECT_EQ(layer->team1->moves, teamMoves);
    EXPECT_EQ(layer->hud->leftTurnTimer->getPercentage(), turnShown) << "the team machines do not run";
    engine::Label* banner = layer->animationDrawer->textLabel;
    // The label is dereferenced next, so a missing banner has to end the test here.
    ASSERT_NE(banner, nullptr) << "the animation queue still runs";
    EXPECT_EQ(banner->getString(), GlobalResources::getResource(GlobalResources::TEXT_HALF_TIME));
    EXPECT_GT(banner->getOpacity(), 0) << "and its actions advance";

    layer->clearCollisions();  // no foul to judge once play goes on
    layer->unPauseGame();
    step(2);
    // The ball and the turn display both go on, so the stillness above came from the pause and not
    // from a ball or a timer that could not move.
    EXPECT_GT(centre(layer->ball).x, before.x);
    EXPECT_GT(layer->hud->leftTurnTimer->getPercentage(), turnShown);
}

struct BoxCase {
    const char* name;
    Field::Side side;
    bool onBorder;   // centred exactly on the box's inner side line
    bool spotTaken;  // another piece stands on the exit spot
};

// Takes over the running match and the helpers of MatchLayerTest and adds the box case as
// parameter.
class InnerAreaTest : public MatchLayerTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(InnerAreaTest, PiecesInsideAGoalBoxGoToItsUpperCornerSpotUnlessItIsTaken) {
    const BoxCase& c = GetParam();
    clearBoxes();
    FieldPiece* piece = layer->team1->pieces[0];
    const engine::Rect b = box(c.side);
    const float r = radius(piece);
    // The exit spot lies on the box's upper border, 1.1 radii in from the goal-side edge. With a
    // left edge at 100 and a radius of 20 that gives x = 122; on the right side the distance is
    // taken off the right edge.
    const Vec2 spot(c.side == Field::LEFT ? b.getMinX() + 1.1f * r : b.getMaxX() - 1.1f * r, b.getMaxY());

    Vec2 start(b.getMidX(), b.getMidY());
    if (c.onBorder) {
        // The border seen through the body's metres, so that the check really reads a border value.
        const float borderX = c.side == Field::LEFT ? b.getMaxX() : b.getMinX();
        piece->setPositionInVexel(Vec2(borderX, b.getMidY()));
        start = centre(piece);
        // Exact on purpose. A rounding error in the conversion could put the centre inside the
        // box, and the case would then no longer test the border.
        ASSERT_EQ(start.x, borderX) << "the border point survives the trip to metres and back";
    } else {
        piece->setPositionInVexel(start);
        // The start is read back from the body, so the later comparison has the same rounding in
        // it as the position it is compared with.
        start = centre(piece);
    }
    // The other piece stands half a radius beside the spot. A piece put on the spot would overlap
    // it, so the spot counts as taken although no centre lies exactly on it.
    if (c.spotTaken) layer->team2->pieces[1]->setPositionInVexel(spot + Vec2(0.5f * r, 0));

    // Called directly, without a frame, so no physics step can shift the pieces before they are
    // compared.
    layer->verifyAndAdjustButtonsInInnerArea();

    const Vec2 now = centre(piece);
    // On the border a piece is already outside and has no need to move. With the spot taken it has
    // nowhere to go. Both cases leave it where it was.
    if (c.onBorder || c.spotTaken) {
        EXPECT_NEAR(now.x, start.x, 0.01f);
        EXPECT_NEAR(now.y, start.y, 0.01f);
    } else {
        EXPECT_NEAR(now.x, spot.x, 0.01f);
        EXPECT_NEAR(now.y, spot.y, 0.01f);
        // The spot's y equals the box's upper edge, so this holds because isPosInsideRect does not
        // count the border as inside.
        EXPECT_FALSE(Field::isPosInsideRect(now, b)) << "on the border is outside";
    }
    // Pieces outside the boxes are left alone.
    EXPECT_NEAR(centre(layer->team1->pieces[1]).x, 540, 0.01f);
    // These two are neither the tested piece nor the one used to block the spot, so they must
    // still be in their columns.
    EXPECT_NEAR(centre(layer->team2->pieces[2]).x, 740, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Boxes, InnerAreaTest,
                         ::testing::Values(BoxCase{"LeftInside", Field::LEFT, false, false},
                                           BoxCase{"LeftBorder", Field::LEFT, true, false},
                                           BoxCase{"LeftSpotTaken", Field::LEFT, false, true},
                                           BoxCase{"RightInside", Field::RIGHT, false, false},
                                           BoxCase{"RightBorder", Field::RIGHT, true, false},
                                           BoxCase{"RightSpotTaken", Field::RIGHT, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchLayerTest, ABallOnTheExitSpotKeepsThePieceInTheBox) {
    clearBoxes();
    FieldPiece* piece = layer->team2->pieces[2];
    const engine::Rect b = box(Field::LEFT);
    piece->setPositionInVexel(Vec2(b.getMidX(), b.getMidY()));
    const Vec2 start = centre(piece);
    // The same spot as in the parameterised test, now for a team 2 piece in the left box: either
    // side's piece is moved out of either box, and the ball blocks as a piece does.
    layer->ball->setPositionInVexel(Vec2(b.getMinX() + 1.1f * radius(piece), b.getMaxY()));
    layer->verifyAndAdjustButtonsInInnerArea();
    EXPECT_NEAR(centre(piece).x, start.x, 0.01f);
    EXPECT_NEAR(centre(piece).y, start.y, 0.01f);
}

TEST_F(MatchLayerTest, FoulKickSetUpLeavesOnlyTheKickerAndTheGoalkeepers) {
    FieldPiece* kicker = layer->team2->pieces[1];
    const Vec2 kickerAt = centre(kicker);
    const Vec2 keeper1 = layer->team1->goalKeeper->getPosition();
    const Vec2 keeper2 = layer->team2->goalKeeper->getPosition();

    // The kicker is chosen before the field is cleared, since the clearing has to know which piece
    // to leave standing.
    layer->pickOneKicker(kicker);
    EXPECT_TRUE(kicker->isKicker);
    EXPECT_EQ(layer->team2->kicker, kicker);
    EXPECT_EQ(layer->team1->kicker, nullptr);

    layer->positioningButtonsForFault();
    for (SoccerTeam* team : {layer->team1, layer->team2})
        for (FieldPiece* piece : team->pieces) {
            if (piece == kicker) continue;
            // Sprite and body are checked separately. A sprite moved alone would leave an
            // invisible body on the pitch for others to hit.
            EXPECT_NEAR(piece->getPositionX(), -500, 0.01f);
            EXPECT_NEAR(piece->getPositionY(), -500, 0.01f);
            EXPECT_NEAR(centre(piece).x, -500, 0.01f) << "the body goes too";
        }
    EXPECT_NEAR(centre(kicker).x, kickerAt.x, 0.01f);
    EXPECT_NEAR(centre(kicker).y, kickerAt.y, 0.01f);
    // Compared exactly, because the goalkeepers must not be moved at all, not even to the same
    // place through a conversion.
    EXPECT_EQ(layer->team1->goalKeeper->getPosition(), keeper1);
    EXPECT_EQ(layer->team2->goalKeeper->getPosition(), keeper2);
}

TEST_F(MatchLayerTest, HaltingDuringADragCancelsItAndFreezesTheMatch) {
    FieldPiece* piece = layer->team1->pieces[1];
    const Vec2 c = piece->getPosition();
    touchDown(c.x, c.y);
    step();
    // The finger has pulled 120 points to the left and is still down, so the match is halted in
    // the middle of a drag.
    touchMove(c.x - 120, c.y);
    step();
    // Both conditions must hold before the halt, or the checks after it would pass without a drag
    // to cancel.
    ASSERT_EQ(layer->team1->touchedPieceIndex, 1);
    ASSERT_GT(piece->lineNode->getTriangleCount(), 0u) << "the pull line is drawn";

    layer->haltGame();

    EXPECT_EQ(piece->lineNode->getTriangleCount(), 0u) << "the pull line disappears";
    EXPECT_TRUE(layer->paused);
    EXPECT_FALSE(layer->isScheduled("timeGame"));
    EXPECT_FALSE(layer->kickButton->isVisible());
    EXPECT_FALSE(layer->confirmButton->isVisible());
    EXPECT_TRUE(layer->team1->timerPaused);
    EXPECT_TRUE(layer->team2->timerPaused);
    for (SoccerTeam* team : {layer->team1, layer->team2})
        for (FieldPiece* p : team->pieces) EXPECT_FALSE(p->touchEnabled);

    // The finger is lifted after the halt, as a player would do it. The late release must not turn
    // the cancelled drag into a shot.
    touchUp(c.x - 120, c.y);
    step(5);
    EXPECT_EQ(layer->team1->moves, 0) << "no flick";
    EXPECT_EQ(piece->touches, 0);
    EXPECT_FALSE(piece->body->IsAwake());
    // -1 means that no piece is held.
    EXPECT_EQ(layer->team1->touchedPieceIndex, -1);

    layer->resumeGame();
    EXPECT_FALSE(layer->paused);
    EXPECT_TRUE(layer->isScheduled("timeGame"));
    for (FieldPiece* p : layer->team1->pieces) EXPECT_TRUE(p->touchEnabled);
}

/// The impulse the clearance gave the ball (N s), read from the velocity it left.
b2Vec2 clearanceImpulse(PassAndPlayLayer* layer) {
    b2Body* body = layer->ball->body;
    // With the ball at rest first, the velocity afterwards comes from the clearance alone, and
    // mass times velocity is its impulse. A ball of 0.5 kg left at 6 m/s got 3 N s.
    body->SetLinearVelocity(b2Vec2(0, 0));
    layer->applyGKShoot(0);
    return body->GetMass() * body->GetLinearVelocity();
}

TEST_F(MatchLayerTest, ClearanceGoesAlongTheFieldAwayFromTheBallsGoal) {
    float smallestY = 1e9f, largestY = -1e9f;
    for (int shot = 0; shot < 40; ++shot) {
        const b2Vec2 impulse = clearanceImpulse(layer);
        // The bounds fit a part of 2.75 along the field and up to 2.75 across it: straight ahead
        // the length is 2.75, at 45 degrees it is 2.75 times the root of 2, about 3.89. The small
        // margin covers the division and multiplication by the mass.
        EXPECT_GE(impulse.Length(), 2.75f - 1e-3f);
        EXPECT_LE(impulse.Length(), 3.89f + 1e-3f);
        EXPECT_GT(impulse.x, 0.0f) << "towards the right";
        // With x positive, |y| <= x is the same as an angle of at most 45 degrees to the field's
        // length.
        EXPECT_LE(std::abs(impulse.y), impulse.x + 1e-4f) << "at most 45 degrees off";
        smallestY = std::min(smallestY, impulse.y);
        largestY = std::max(largestY, impulse.y);
    }
    EXPECT_LT(smallestY, 0.0f) << "deviations both ways";
    EXPECT_GT(largestY, 0.0f);

    const engine::Rect rightKeeperBox = field().getFieldAreaRect(Field::GOAL_INNER_AREA, Field::RIGHT);
    // The ball's place decides the direction, so moving it to the other goal has to turn the
    // clearance round.
    layer->ball->setPositionInVexel(rightKeeperBox.getCenter());
    for (int shot = 0; shot < 5; ++shot) {
        const b2Vec2 impulse = clearanceImpulse(layer);
        EXPECT_LT(impulse.x, 0.0f) << "from the right goalkeeper's box towards the left";
        EXPECT_GE(impulse.Length(), 2.75f - 1e-3f);
    }
}

TEST_F(MatchLayerTest, NoClearanceDuringHalfTime) {
    layer->getFSM()->ChangeState(std::make_unique<BreakTimeState>(layer->field.get()));
    const b2Vec2 impulse = clearanceImpulse(layer);
    // Exactly zero, since the helper has just set the velocity to zero and nothing may be added.
    // Setting a zero velocity does not wake a body, so the ball stays asleep too.
    EXPECT_EQ(impulse.Length(), 0.0f);
    EXPECT_FALSE(layer->ball->body->IsAwake());
}

TEST_F(MatchLayerTest, OnlyTheSecondPeriodIsNotTheFirst) {
    EXPECT_TRUE(layer->isFirstPeriod()) << "first period";
    auto halfTime = std::make_unique<BreakTimeState>(layer->field.get());
    halfTime->ConfigureState(layer->ball, layer->team1, layer->team2);
    // The machine takes ownership, so the state is configured before the move; afterwards the
    // local pointer is null.
    layer->getFSM()->ChangeState(std::move(halfTime));
    // Half time still counts as the first period. The answer changes when the second period's
    // state is entered.
    EXPECT_TRUE(layer->isFirstPeriod()) << "half time";
    auto second = std::make_unique<SecondPeriodState>(layer->field.get());
    second->ConfigureState(layer->ball, layer->team1, layer->team2);
    layer->getFSM()->ChangeState(std::move(second));
    EXPECT_FALSE(layer->isFirstPeriod()) << "second period";
}

TEST_F(MatchLayerTest, StatisticsGoToTheHostInTheirOrderAndSayWhetherTheMatchRuns) {
    layer->team1->goals = 2;
    layer->team1->pieces[0]->touches = 3;
    layer->team1->pieces[2]->touches = 4;
    layer->team1->kicks = 1;
    layer->team1->faults = 5;
    layer->team2->goals = 6;
    layer->team2->pieces[1]->touches = 7;
    layer->team2->kicks = 8;
    layer->team2->faults = 9;

    layer->showStatisticsActivityFromJava();
    // The one change between the two calls. The numbers must stay the same while the flag turns
    // from true to false.
    layer->matchEnded = true;
    layer->showStatisticsActivityFromJava();

    std::vector<RecordingHost::Call> stats;
    for (const auto& call : host.calls)
        if (call.name == "showStatistics") stats.push_back(call);
    ASSERT_EQ(stats.size(), 2u);
    // Six numbers a side: team, goals, touches, kicks, faults, uniform. Team 1 gives 1, 2, 7, 1,
    // 5, 2, where the 7 is the sum of its pieces' touches, 3 + 4. Team 2 gives 3, 6, 7, 8, 9, 4.
    const std::vector<int> expected = {1, 2, 7, 1, 5, 2, 3, 6, 7, 8, 9, 4};
    EXPECT_EQ(stats[0].ints, expected);
    EXPECT_TRUE(stats[0].flag) << "the match still runs";
    EXPECT_EQ(stats[1].ints, expected);
    EXPECT_FALSE(stats[1].flag) << "after the final whistle";
}

TEST_F(MatchLayerTest, SnapshotCopiesTheMatch) {
    GameSnapshot out;
    layer->fillSnapshot(out);
    EXPECT_EQ(out.layerState, "FirstPeriodState");
    ASSERT_TRUE(out.match.has_value());
    const MatchSnapshot& match = *out.match;
    // The parts are dereferenced below, so each has to be there first.
    ASSERT_TRUE(match.team1 && match.team2 && match.ball && match.hud);
    EXPECT_EQ(match.team1->state, "TeamPlayingState");
    EXPECT_EQ(match.team2->state, "TeamWaitingState");
    // The ball's state is compared with the live machine, because it depends on how far the match
    // has run.
    EXPECT_EQ(match.ball->state, layer->ball->getFSM()->getCurrentState()->name);
    EXPECT_EQ(match.hud->leftName, "Ana");
    EXPECT_EQ(match.hud->rightName, "Bruno");
    EXPECT_EQ(match.hud->moves, "3");
    EXPECT_EQ(match.hud->clock, layer->hud->getTimeText());
    EXPECT_EQ(match.kickButtonVisible, true);
    EXPECT_EQ(match.confirmButtonVisible, false);
    EXPECT_EQ(out.paused, false);
    // Compared with a filled optional, so a snapshot that leaves the value out fails as well as
    // one that says true.
    EXPECT_EQ(out.pausedByUser, std::optional<bool>(false));
    EXPECT_EQ(match.foulCheckArmed, true);
    EXPECT_FALSE(out.training.has_value());
}

}  // namespace
