// The five drills' rules: what ends an attempt, how it is marked, when a drill is won or lost and with
// which medal, the game's shot in drill four, the kick button of drill five, and mirroring.
#include <string>
#include <vector>

#include "TrainingFixture.h"
#include "config/Layout.h"
#include "engine/input/MenuItemImage.h"
#include "engine/render/DrawNode.h"
#include "pieces/GoalKeeper.h"
#include "pieces/Joystick.h"
#include "training/LevelFive.h"
#include "training/LevelFour.h"
#include "training/LevelOne.h"
#include "training/LevelThree.h"
#include "training/LevelTwo.h"

namespace {

using Slots = std::vector<std::string>;

// Judges a drill by what it reported to the recording host, not by the layer's own fields. Both
// readers take the latest matching call, so tests with several cases call restart() before each
// one to begin without a reported result.
class DrillsTest : public TrainingFixture {
  protected:
    /// The centre of a rectangle.
    static engine::Vec2 centre(const engine::Rect& r) { return engine::Vec2(r.getMidX(), r.getMidY()); }

    /// The medal reported to the host's achievements, or 0 when none was.
    int medal() const {
        // The call's integers are the training id, the medal and the theme, so index 1 is the
        // medal.
        const auto calls = callsNamed("achievementsPersistency");
        return calls.empty() ? 0 : calls.back().ints[1];
    }
    /// The result reported: "won", "lost" or "" when the drill has not ended.
    std::string result() const {
        // No call at all means that the drill still runs, which has to stay distinct from a
        // reported loss.
        const auto calls = callsNamed("showResult");
        if (calls.empty()) return "";
        return calls.back().flag ? "won" : "lost";
    }
};

// Follows one real flick from touch to verdict: counted on release, still unmarked while the disc
// moves, and marked once it has come to rest.
TEST_F(DrillsTest, LevelOneJudgesAFlickOnlyOnceThePieceRests) {
    LevelOne* layer = start<LevelOne>(0);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->piece, nullptr);
    step(10);  // no flick yet: nothing is judged
    EXPECT_EQ(slots(layer), Slots(5, "empty"));

    // A real flick: drag back from the disc and release away from it.
    const engine::Vec2 p = layer->piece->getPosition();
    // Pulls 60 points to the left, so the disc shoots off to the right. drag() spends a frame each
    // on down, move and up.
    drag(p, p - engine::Vec2(60, 0));
    EXPECT_EQ(layer->piece->touches, 1);
    EXPECT_GT(layer->piece->bodySpeed(), 0.0f);
    EXPECT_EQ(slots(layer)[0], "empty");
    ASSERT_TRUE(settle({layer->piece}));
    // The slot is read one frame after the disc has settled, so the layer has had an update with
    // everything at rest.
    step();
    EXPECT_GT(layer->piece->getPositionX(), p.x);
    EXPECT_EQ(slots(layer), (Slots{"success", "empty", "empty", "empty", "empty"}));
    EXPECT_EQ(result(), "");
}

// Sets the clock, the flick count and the position by hand, so that a single frame judges each
// row. The winning rows get 3, 2 and 1 medals at 4, 15 and 40 seconds. The two outside rows differ
// only in the flick count: the fifth loses the drill, the fourth leaves it open.
TEST_F(DrillsTest, LevelOneIsWonInsideTheBoxWithATimeMedalAndLostAfterTheFifthFlick) {
    const struct {
        const char* name;
        float dx;  ///< offset from the target's centre, in target widths
        int touches;
        int seconds;
        const char* result;
        int medal;
    } cases[] = {
        {"inside, quick", 0.0f, 1, 4, "won", 3},
        {"inside, slower", 0.0f, 3, 15, "won", 2},
        {"inside, slow", 0.0f, 5, 40, "won", 1},
        {"on the edge", 0.5f, 2, 4, "", 0},  // the box's edge is not inside
        {"outside, fifth flick", -2.0f, 5, 4, "lost", 0},
        {"outside, fourth flick", -2.0f, 4, 4, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        LevelOne* layer = start<LevelOne>(0);
        ASSERT_NE(layer, nullptr);
        layer->hud->setTime(c.seconds);
        layer->piece->touches = c.touches;
        const engine::Rect& t = layer->targetRect;
        // The offset counts in target widths from the centre, so 0.5 puts the disc exactly on the
        // right edge and -2 puts it one and a half widths beyond the left edge.
        layer->piece->setPositionInVexel(centre(t) + engine::Vec2(c.dx * t.size.width, 0));
        step();
        EXPECT_EQ(result(), c.result);
        EXPECT_EQ(medal(), c.medal);
        // In this drill a slot shows that a flick was used, not that it hit: even the losing fifth
        // flick is marked "success".
        EXPECT_EQ(slots(layer)[size_t(c.touches - 1)], "success");
        // Without a medal there is no such call, and back() on an empty list would be undefined.
        if (c.medal) {
            // The integers are drill 0, the medal and theme 1.
            EXPECT_EQ(callsNamed("achievementsPersistency").back().ints, (std::vector<int>{0, c.medal, 1}));
        }
    }
}

// Both mouths lose, also the right one that the home side attacks: this drill wants the ball in
// the box in front of the goal, not in the goal.
TEST_F(DrillsTest, LevelTwoIsLostAtOnceWhenTheBallRestsInAGoalMouth) {
    for (const Field::Side side : {Field::LEFT, Field::RIGHT}) {
        SCOPED_TRACE(side == Field::LEFT ? "left goal" : "right goal");
        restart();
        LevelTwo* layer = start<LevelTwo>(1);
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layer->ball, nullptr);
        // Only the first flick is used, and the drill is over all the same.
        layer->piece->touches = 1;
        const engine::Rect mouth = layer->field->getFieldAreaRect(Field::GOAL_MOUTH, side);
        layer->ball->setPositionInVexel(centre(mouth));
        step();
        EXPECT_EQ(result(), "lost");
        EXPECT_EQ(medal(), 0);
    }
}

// The counterpart of the goal mouth case: the target here is the inner goal area on the attacked
// side.
TEST_F(DrillsTest, LevelTwoIsWonWhenTheBallRestsInTheAttackedSmallBox) {
    LevelTwo* layer = start<LevelTwo>(1);
    ASSERT_NE(layer, nullptr);
    layer->piece->touches = 2;
    layer->ball->setPositionInVexel(centre(layer->targetRect));
    step();
    EXPECT_EQ(result(), "won");
    EXPECT_EQ(medal(), 3);
}

/// Drill three: each shot scored or missed by where the ball rests.
class LevelThreeTest : public DrillsTest {
  protected:
    // Borrowed from the running scene. Each case has to assign it again after restart(), before
    // shoot() is called.
    LevelThree* layer = nullptr;

    /// One shot: the flick is counted, the ball rests in the goal (or stays out), the round is judged.
    void shoot(bool goal) {
        // The disc stays disabled while the goal lettering runs, so this also proves that the
        // previous round has ended. A failure here leaves only shoot(), not the calling test.
        ASSERT_TRUE(layer->piece->touchEnabled);
        layer->piece->touches = 1;
        // For a miss the ball is left where the round placed it, near the middle of the pitch,
        // which counts as out of the goal.
        if (goal) layer->ball->setPositionInVexel(centre(layer->targetRect));
        step();
        // After a goal the next shot waits for the lettering.
        if (goal) {
            EXPECT_FALSE(layer->piece->touchEnabled);
            EXPECT_EQ(layer->phase(), TrainingGameLayerScene::Phase::GOAL_ANIMATION);
            // Brackets the wait: at 3.4 s the disc is still locked, and after 3.6 s the next shot
            // may begin. That it is unlocked by then is checked at the start of the next shoot().
            stepSeconds(3.4f);
            EXPECT_FALSE(layer->piece->touchEnabled);
            stepSeconds(0.2f);
        }
    }
};

// Three, four and five goals give medals 1, 2 and 3, and two goals lose the drill.
TEST_F(LevelThreeTest, GoalsAndMissesFillTheSlotsAndTheGoalsGiveTheMedal) {
    const struct {
        std::vector<bool> shots;
        const char* result;
        int medal;
    } cases[] = {
        {{true, false, true, false, true}, "won", 1},
        {{true, true, true, true, false}, "won", 2},
        {{true, true, true, true, true}, "won", 3},
        {{false, true, false, true, false}, "lost", 0},
    };
    for (const auto& c : cases) {
        restart();
        layer = start<LevelThree>(2);
        ASSERT_NE(layer, nullptr);
        Slots expected;
        for (size_t i = 0; i < c.shots.size(); ++i) {
            // The drill must not end early: with four goals in a row the win is already certain
            // after the third, yet nothing may be reported before the fifth shot.
            EXPECT_EQ(result(), "") << "shot " << i;
            shoot(c.shots[i]);
            expected.push_back(c.shots[i] ? "success" : "failure");
        }
        EXPECT_EQ(slots(layer), expected);
        EXPECT_EQ(result(), c.result);
        EXPECT_EQ(medal(), c.medal);
        EXPECT_EQ(layer->attempts, 5);
    }
}

// A miss starts the next round within the same frame, so the new ball position can be read right
// after shoot(false).
TEST_F(LevelThreeTest, AShotResetsTheBallIntoTheCentreCircleAndMovesTheKeeper) {
    layer = start<LevelThree>(2);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->keeper, nullptr);
    stepSeconds(1.1f);  // the keeper's first slide has ended
    const engine::Rect& area = layer->keeper->movingArea;
    EXPECT_TRUE(Field::isPosInsideRectWidhtBorder(layer->keeper->getPosition(), area));
    shoot(false);
    const engine::Rect& play = layer->field->playArea;
    EXPECT_NEAR(layer->ball->getPositionX(), play.getMidX(), 0.5f);
    // The height as a fraction of the play area, which must lie between 0.4 and 0.6: on a pitch
    // 500 high that is 200 to 300 above its lower edge. The small margin of 1e-4 allows for
    // rounding in the position conversion.
    const float fy = (layer->ball->getPositionY() - play.getMinY()) / play.size.height;
    EXPECT_GE(fy, 0.4f - 1e-4f);
    EXPECT_LT(fy, 0.6f + 1e-4f);
    EXPECT_EQ(layer->piece->touches, 0);
    EXPECT_FLOAT_EQ(layer->piece->forceMultiplier, 2.0f);
}

// The player only places the keeper here, and the disc stays disabled because the game takes the
// shot. Confirm hides the controls, and the shot follows after a delay.
TEST_F(DrillsTest, LevelFourConfirmHidesTheControlsAndTheGameShootsLater) {
    LevelFour* layer = start<LevelFour>(3);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->keeper, nullptr);
    Joystick* joystick = layer->keeper->getJoystick();
    EXPECT_TRUE(layer->confirmButton->isVisible());
    EXPECT_TRUE(joystick->isVisible());
    EXPECT_TRUE(layer->goalKeeperAreaLeft->isVisible());
    EXPECT_FALSE(layer->piece->touchEnabled);

    const engine::Vec2 confirm = layer->confirmButton->getPosition();
    tap(confirm.x, confirm.y);
    EXPECT_FALSE(layer->confirmButton->isVisible());
    EXPECT_FALSE(joystick->isVisible());
    EXPECT_FALSE(layer->goalKeeperAreaLeft->isVisible());
    // Together with the next wait this pins the shot to between 0.7 and 0.85 s after the tap: no
    // attempt is counted at the first check, and one is at the second.
    stepSeconds(0.7f);
    EXPECT_EQ(layer->attempts, 0);
    stepSeconds(0.15f);
    EXPECT_EQ(layer->attempts, 1);
    EXPECT_EQ(layer->piece->touches, 1);
    EXPECT_FALSE(layer->waitingForConfirm);
    const engine::Vec2 before = layer->piece->getPosition();
    step(3);
    // Towards the attacked goal (RIGHT when at home).
    EXPECT_GT(layer->piece->getPositionX(), before.x);

    // Held out: a save marks a success and the next round waits for confirm again.
    layer->piece->stopBody();
    // Stopping disc and ball by hand makes the round count as finished with the ball short of the
    // goal, without waiting for them to roll out.
    layer->ball->stopBody();
    step();
    EXPECT_EQ(slots(layer)[0], "success");
    EXPECT_TRUE(layer->waitingForConfirm);
    EXPECT_TRUE(layer->confirmButton->isVisible());
    EXPECT_EQ(layer->piece->touches, 0);
}

// Marks run the other way round from drill three, since the player defends: a goal is a failure.
// One conceded goal costs one medal, and the third loses the drill.
TEST_F(DrillsTest, LevelFourGoalsConcededDecideTheResultAndTheSavesTheMedal) {
    const struct {
        int conceded;
        const char* result;
        int medal;
    } cases[] = {{0, "won", 3}, {1, "won", 2}, {2, "won", 1}, {3, "lost", 0}};
    for (const auto& c : cases) {
        restart();
        LevelFour* layer = start<LevelFour>(3);
        ASSERT_NE(layer, nullptr);
        for (int i = 0; i < 5; ++i) {
            // The conceded goals come first: with conceded = 2, attempts 0 and 1 fail and 2 to 4
            // are saves.
            const bool goal = i < c.conceded;
            // Sets by hand what confirm and the game's shot would leave behind, so the round can
            // be judged at once without the delay.
            layer->waitingForConfirm = false;
            layer->attempts += 1;
            layer->piece->touches = 1;
            if (goal) layer->ball->setPositionInVexel(centre(layer->targetRect));
            step();
            // Only a goal is followed by the lettering; after a save the next round can start
            // straight away.
            if (goal) stepSeconds(3.6f);
            EXPECT_EQ(slots(layer)[size_t(i)], goal ? "failure" : "success");
        }
        EXPECT_EQ(result(), c.result) << c.conceded;
        EXPECT_EQ(medal(), c.medal) << c.conceded;
    }
}

TEST_F(DrillsTest, LevelFiveShowsTheKickButtonOnlyWhenTheWholeBallRestsInTheCircle) {
    const struct {
        const char* name;
        float offset;  ///< distance from the centre, in (circle radius - ball radius)
        bool moving;
        bool shown;
    } cases[] = {{"centre", 0.0f, false, true},
                 {"just inside", 0.98f, false, true},
                 {"overlapping the edge", 1.1f, false, false},
                 {"centre but moving", 0.0f, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        LevelFive* layer = start<LevelFive>(4);
        ASSERT_NE(layer, nullptr);
        EXPECT_FALSE(layer->kickButton->isVisible());
        const engine::Rect& play = layer->field->playArea;
        // The distance at which the ball touches the circle from inside. With a circle radius of
        // 60 and a ball radius of 10 it is 50: offset 0.98 puts the far edge of the ball at 59,
        // inside, and 1.1 puts it at 65, outside.
        const float reach =
            play.size.width * Layout::CENTRAL_CIRCLE_RADIUS - layer->ball->getBoundingBox().size.width / 2;
        layer->ball->setPositionInVexel(layer->field->getBallStartingPos() +
                                        engine::Vec2(0, c.offset * reach));
        if (c.moving) layer->ball->body->SetLinearVelocity(b2Vec2(0.0f, 3.0f));
        step();
        EXPECT_EQ(layer->kickButton->isVisible(), c.shown);
        EXPECT_EQ(layer->inPosition, c.shown);
        // Button and disc exclude each other: while the kick is on offer the disc cannot be
        // flicked.
        EXPECT_EQ(layer->piece->touchEnabled, !c.shown);
    }
}

// Plays one full round: bring the ball into the circle, press kick, wait for the shot to be armed,
// score, and return to the start.
TEST_F(DrillsTest, LevelFiveKickArmsTheShotAfterTheKeeperHasMovedAndAGoalCounts) {
    LevelFive* layer = start<LevelFive>(4);
    ASSERT_NE(layer, nullptr);
    layer->ball->setPositionInVexel(layer->field->getBallStartingPos());
    step();
    ASSERT_TRUE(layer->kickButton->isVisible());
    const engine::Vec2 kick = layer->kickButton->getPosition();
    tap(kick.x, kick.y);
    EXPECT_FALSE(layer->kickButton->isVisible());
    EXPECT_FALSE(layer->shotArmed);
    // Right after the tap the shot is not armed yet; it must be within 0.55 s, and the disc
    // becomes usable again with it.
    stepSeconds(0.55f);
    EXPECT_TRUE(layer->shotArmed);
    EXPECT_TRUE(layer->piece->touchEnabled);
    EXPECT_FLOAT_EQ(layer->piece->forceMultiplier, 2.0f);

    layer->piece->touches = 1;
    // The home side attacks the right goal, and with the shot armed the ball in that mouth scores.
    layer->ball->setPositionInVexel(centre(layer->field->getFieldAreaRect(Field::GOAL_MOUTH, Field::RIGHT)));
    step();
    EXPECT_EQ(layer->goals, 1);
    EXPECT_EQ(slots(layer)[0], "success");
    // Waits out the goal lettering, as in drill three, before the new round is checked.
    stepSeconds(3.6f);
    // The next round starts from the home side.
    EXPECT_FALSE(layer->inPosition);
    EXPECT_TRUE(layer->piece->touchEnabled);
    EXPECT_LT(layer->ball->getPositionX(), layer->field->playArea.getMidX());
}

// The same goal mouth that scores after the kick costs the attempt here, because the kick button
// was never pressed. The ball is given a slow 0.1 m/s so that the check cannot depend on it being
// at rest.
TEST_F(DrillsTest, LevelFiveWhileDribblingTheRightGoalMouthEndsTheRoundEvenInMotion) {
    LevelFive* layer = start<LevelFive>(4);
    ASSERT_NE(layer, nullptr);
    layer->ball->setPositionInVexel(centre(layer->goalMouthRight));
    layer->ball->body->SetLinearVelocity(b2Vec2(0.1f, 0.0f));
    step();
    EXPECT_EQ(layer->attempts, 1);
    EXPECT_EQ(slots(layer)[0], "failure");
    EXPECT_EQ(layer->ball->bodySpeed(), 0.0f);  // the new round starts from rest
}

// The second argument of start() makes the player the away side, which mirrors target, keeper and
// starting places. Each drill has a scope of its own, so that no layer pointer is used after the
// restart() that follows it.
TEST_F(DrillsTest, AwayEveryDrillPlaysTowardsTheLeftGoal) {
    {
        LevelOne* layer = start<LevelOne>(0, false);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->targetRect.origin,
                  layer->field->getFieldAreaRect(Field::GOAL_OUTER_AREA, Field::LEFT).origin);
        EXPECT_GT(layer->piece->getPositionX(), layer->field->playArea.getMidX());
    }
    restart();
    {
        LevelTwo* layer = start<LevelTwo>(1, false);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->targetRect.origin,
                  layer->field->getFieldAreaRect(Field::GOAL_INNER_AREA, Field::LEFT).origin);
        EXPECT_GT(layer->ball->getPositionX(), layer->field->playArea.getMidX());
    }
    restart();
    {
        LevelThree* layer = start<LevelThree>(2, false);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->targetRect.origin,
                  layer->field->getFieldAreaRect(Field::GOAL_MOUTH, Field::LEFT).origin);
        EXPECT_LT(layer->keeper->getPositionX(), layer->field->playArea.getMidX());
        // The disc starts to the right of the ball, so a straight shot goes left.
        EXPECT_GT(layer->piece->getPositionX(), layer->ball->getPositionX());
    }
    restart();
    {
        LevelFour* layer = start<LevelFour>(3, false);
        ASSERT_NE(layer, nullptr);
        EXPECT_TRUE(layer->goalKeeperAreaRight->isVisible());
        const engine::Vec2 confirm = layer->confirmButton->getPosition();
        tap(confirm.x, confirm.y);
        // As long as the home test waits in all, 0.7 and 0.15 s, so the game's shot has been made
        // by now.
        stepSeconds(0.85f);
        const float before = layer->piece->getPositionX();
        step(3);
        EXPECT_LT(layer->piece->getPositionX(), before);
    }
    restart();
    {
        LevelFive* layer = start<LevelFive>(4, false);
        ASSERT_NE(layer, nullptr);
        EXPECT_LT(layer->keeper->getPositionX(), layer->field->playArea.getMidX());
        EXPECT_GT(layer->ball->getPositionX(), layer->field->playArea.getMidX());
    }
}

// With no picture for the uniform, the disc and the keeper stay null, and the drills have to cope
// with that in their updates.
TEST_F(DrillsTest, APieceOrKeeperWhosePictureFailsIsNotCreatedAndTheDrillStillRuns) {
    properties.firstUniformId = 9999;  // no such uniform or goalkeeper picture
    LevelFour* four = start<LevelFour>(3);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->piece, nullptr);
    EXPECT_EQ(four->keeper, nullptr);
    const engine::Vec2 confirm = four->confirmButton->getPosition();
    tap(confirm.x, confirm.y);
    // Well past the delay after which the game would shoot, so the missing disc is met on that
    // path too, and no result may come of it.
    stepSeconds(1.5f);
    EXPECT_EQ(result(), "");
    restart();
    properties.firstUniformId = 9999;
    LevelFive* five = start<LevelFive>(4);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->piece, nullptr);
    stepSeconds(1.5f);
    // Shows that the frame update still runs without a disc: 1.5 s have passed, and the clock
    // counts whole seconds, so it reads 1.
    EXPECT_EQ(five->clockSeconds(), 1);
}

}  // namespace
