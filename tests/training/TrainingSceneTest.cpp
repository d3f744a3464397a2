// The training scene shared by every drill: the clock, the medal rules, the host's pause, resume,
// restart and next drill, the drill-started message and the end of a drill.
#include <string>
#include <typeinfo>
#include <vector>

#include "TrainingFixture.h"
#include "app/NativeEntries.h"
#include "config/Layout.h"
#include "engine/input/MenuItemImage.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "training/LevelFive.h"
#include "training/LevelFour.h"
#include "training/LevelOne.h"
#include "training/LevelThree.h"
#include "training/LevelTwo.h"

namespace {

// Exercises a running drill from outside: a test starts one through the fixture, advances frames,
// sends host messages by code, then reads the layer's state and the calls recorded in host.calls.
// The codes used here are 100 to pause, 101 to resume, 102 to restart and 103 for the next drill.
// Restart and next replace the scene, so a layer pointer taken earlier must not be used
// afterwards; those tests look the layer up again with running<L>(). The call list is cleared
// before the drill starts, so counts include what the start itself sent.
class TrainingSceneTest : public TrainingFixture {};

TEST_F(TrainingSceneTest, MedalsGoByTheClockAndByGoalsOrSaves) {
    LevelOne* layer = start<LevelOne>(0);
    ASSERT_NE(layer, nullptr);
    // Pairs on both sides of each limit: 10 s still earns medal 3 and 11 s drops to 2, 20 s still
    // earns 2 and 21 s drops to 1.
    const struct {
        int seconds;
        int medal;
    } byTime[] = {{0, 3}, {10, 3}, {11, 2}, {20, 2}, {21, 1}, {300, 1}};
    for (const auto& c : byTime) {
        layer->hud->setTime(c.seconds);
        EXPECT_EQ(layer->verifyMedalByTime(), c.medal) << c.seconds << " s";
    }
    const int byCount[] = {1, 1, 1, 1, 2, 3};  // for 0 to 5 goals or saves
    for (int n = 0; n <= 5; ++n)
        EXPECT_EQ(TrainingGameLayerScene::verifyMedalByGoalOrDefense(n), byCount[n]) << n;
}

TEST_F(TrainingSceneTest, TheClockCountsUpOneSecondPerSecondAndTheStartIsAnnouncedOnce) {
    LevelOne* layer = start<LevelOne>(0);
    ASSERT_NE(layer, nullptr);
    // The extra 0.05 s carries the run just past the third second, so rounding of frame times
    // cannot leave the clock at 2.
    stepSeconds(3.05f);
    EXPECT_EQ(layer->hud->getTimeText(), "0:03");
    EXPECT_EQ(layer->clockSeconds(), 3);
    int started = 0;
    for (const auto& c : host.calls) started += c.name == "sendMessage" && c.code == 10;
    EXPECT_EQ(started, 1);
}

TEST_F(TrainingSceneTest, PauseShowsTheDescriptionAndStopsTheClockUntilResume) {
    LevelThree* layer = start<LevelThree>(2);
    ASSERT_NE(layer, nullptr);
    stepSeconds(1.05f);
    flickNativeMessage(100, "");
    ASSERT_EQ(callsNamed("showDescription").size(), 1u);
    EXPECT_EQ(callsNamed("showDescription")[0].ints[0], 2);
    EXPECT_FALSE(layer->helpButton->isVisible());
    stepSeconds(3.0f);
    // 1.05 s ran before the pause and 3 s during it; a clock that ignored the pause would read 4.
    EXPECT_EQ(layer->clockSeconds(), 1);

    flickNativeMessage(101, "");
    EXPECT_TRUE(layer->helpButton->isVisible());
    stepSeconds(2.05f);
    // 1.05 s and 2.05 s of unpaused time make 3.10 s, shown as 3.
    EXPECT_EQ(layer->clockSeconds(), 3);
}

TEST_F(TrainingSceneTest, AGoalsLetteringEndingBehindTheDescriptionLeavesTheClockStopped) {
    LevelThree* layer = start<LevelThree>(2);
    ASSERT_NE(layer, nullptr);
    stepSeconds(2.05f);
    layer->piece->touches = 1;
    const engine::Rect& goal = layer->targetRect;
    // Stages the goal by putting the ball in the middle of the target, so one frame is enough to
    // score and no shot has to be simulated.
    layer->ball->setPositionInVexel(engine::Vec2(goal.getMidX(), goal.getMidY()));
    step();
    ASSERT_EQ(layer->goals, 1);
    flickNativeMessage(100, "");
    stepSeconds(5.0f);  // the lettering ended 1.5 s ago
    // Two clock stops overlap here, the goal's and the pause's. The end of the first must not lift
    // the second, so the reading stays at the 2 s reached before the goal.
    EXPECT_EQ(layer->clockSeconds(), 2);
    flickNativeMessage(101, "");
    stepSeconds(1.05f);
    EXPECT_EQ(layer->clockSeconds(), 3);
}

TEST_F(TrainingSceneTest, TheHelpButtonAndTheBackKeyReachTheHostsBackHandling) {
    LevelOne* layer = start<LevelOne>(0);
    ASSERT_NE(layer, nullptr);
    const engine::Vec2 help = layer->helpButton->getPosition();
    tap(help.x, help.y);
    step();
    key(engine::KeyCode::BACK);
    step();
    // One call from the tap and one from the key; both routes must end in the same host call.
    EXPECT_EQ(host.count("keyBackClicked"), 2);
}

TEST_F(TrainingSceneTest, AFinishedDrillReportsOnceAndStaysStoppedEvenAfterAResume) {
    LevelTwo* layer = start<LevelTwo>(1);
    ASSERT_NE(layer, nullptr);
    stepSeconds(2.05f);
    layer->finishTraining(2, true);
    const auto results = callsNamed("showResult");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].ints[0], 0);
    EXPECT_TRUE(results[0].flag);
    EXPECT_EQ(layer->phase(), TrainingGameLayerScene::Phase::FINISHED);

    flickNativeMessage(100, "");
    flickNativeMessage(101, "");
    stepSeconds(2.0f);
    // The clock stood at 2 when the drill finished. If the resume had restarted it, the further 2
    // s would bring it to 4.
    EXPECT_EQ(layer->clockSeconds(), 2);
}

TEST_F(TrainingSceneTest, RestartAndNextDrillReplaceTheSceneAndNextAfterDrillFiveIsDrillOne) {
    ASSERT_NE(start<LevelFour>(3), nullptr);
    // The host hands over a copy, so the fixture's own properties do not follow later changes.
    // This pointer is read after each scene change and relies on the application keeping the same
    // record object.
    const auto* record = dynamic_cast<TrainingProperties*>(application->gameProperties.get());
    ASSERT_NE(record, nullptr);
    flickNativeMessage(103, "");
    step(2);
    EXPECT_NE(running<LevelFive>(), nullptr);
    EXPECT_EQ(record->trainingId, 4);

    // After drill five comes drill one, and the record names it: its medal is drill one's.
    flickNativeMessage(103, "");
    step(2);
    ASSERT_NE(running<LevelOne>(), nullptr);
    EXPECT_EQ(record->trainingId, 0);
    running<LevelOne>()->onWinTraining(3);
    // The leading 0 is the id being checked: a record still naming the previous drill would give
    // 4.
    EXPECT_EQ(callsNamed("achievementsPersistency").back().ints, (std::vector<int>{0, 3, 1}));

    flickNativeMessage(102, "");
    step(2);
    EXPECT_NE(running<LevelOne>(), nullptr);
    EXPECT_EQ(record->trainingId, 0);
}

TEST_F(TrainingSceneTest, RestartFromAnIdThatNamesNoDrillStartsDrillOneUnderItsOwnId) {
    // Id 7 has no drill class, so the shared base layer is started itself; the restart must then
    // swap it for LevelOne and rewrite the id from 7 to 0.
    ASSERT_NE(start<TrainingGameLayerScene>(7), nullptr);
    flickNativeMessage(102, "");
    step(2);
    EXPECT_NE(running<LevelOne>(), nullptr);
    EXPECT_EQ(dynamic_cast<TrainingProperties*>(application->gameProperties.get())->trainingId, 0);
}

TEST_F(TrainingSceneTest, SceneByIdMapsOneToFourToTheirDrillsAndEverythingElseToDrillOne) {
    ASSERT_NE(start<LevelOne>(0), nullptr);
    const struct {
        int id;
        const std::type_info& type;
    } cases[] = {{0, typeid(LevelOne)},  {1, typeid(LevelTwo)},  {2, typeid(LevelThree)},
                 {3, typeid(LevelFour)}, {4, typeid(LevelFive)}, {5, typeid(LevelOne)},
                 {-1, typeid(LevelOne)}};
    for (const auto& c : cases) {
        engine::Scene* scene = TrainingGameLayerScene::getTrainingSceneById(c.id);
        ASSERT_NE(scene, nullptr);
        // This scene is never run, so the test holds its own reference while inspecting it and
        // gives it back with release() below.
        scene->retain();
        ASSERT_FALSE(scene->getChildren().empty());
        engine::Node* layer = scene->getChildren().front();
        // typeid on the dereferenced pointer compares the exact class, where a dynamic_cast would
        // also accept a subclass.
        EXPECT_EQ(typeid(*layer), c.type) << c.id;
        scene->release();
    }
}

TEST_F(TrainingSceneTest, PlacementHelpersPutPiecesWhereTheDrillsNeedThem) {
    LevelOne* layer = start<LevelOne>(0);
    ASSERT_NE(layer, nullptr);
    const engine::Rect& play = layer->field->playArea;
    layer->putFieldPieceInGoalArea(layer->piece, true);
    // True means the left end, 0.1305 of the pitch width in from its edge; false mirrors it to
    // 0.8695.
    EXPECT_NEAR(layer->piece->getPositionX(), play.getMinX() + 0.1305f * play.size.width, 0.01f);
    EXPECT_NEAR(layer->piece->getPositionY(), play.getMidY(), 0.01f);
    layer->putFieldPieceInGoalArea(layer->piece, false);
    EXPECT_NEAR(layer->piece->getPositionX(), play.getMinX() + (1 - 0.1305f) * play.size.width, 0.01f);

    for (int i = 0; i < 20; ++i) {
        const float fy = layer->moveBallToRandomPosInCircle(nullptr);
        EXPECT_GE(fy, 0.4f);
        EXPECT_LT(fy, 0.6f);
    }
}

}  // namespace
