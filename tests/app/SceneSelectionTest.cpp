// Launch and scene choice: the application runs the empty start scene, which reads the host's record and
// pushes the scene its game mode names; the host's pop (code 120) leaves the start scene idle, and a
// reload reads the record again.
#include <gtest/gtest.h>
#include <typeinfo>

#include <memory>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "app/InitialScene.h"
#include "app/NativeEntries.h"
#include "config/GameValues.h"
#include "connected/BluetoothLayer.h"
#include "connected/QuickGameLayer.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/HeadlessBackend.h"
#include "scenes/PassAndPlayLayer.h"
#include "support/RecordingHost.h"
#include "training/LevelFive.h"
#include "training/LevelFour.h"
#include "training/LevelOne.h"
#include "training/LevelThree.h"
#include "training/LevelTwo.h"
#include "training/TrainingGameLayerScene.h"

namespace {

// The layer a scene wraps, or null.
engine::Node* layerOf(engine::Scene* scene) {
    // front() on an empty list is undefined, so a scene without children is answered with null.
    // Only the first child is looked at, so the layer has to be the first node added.
    if (!scene || scene->getChildrenCount() == 0) return nullptr;
    return scene->getChildren().front();
}

// Each test gets a fresh director with a headless backend, a recording host that supplies the
// settings record, and an application. Tests either call loadGameProperties and selectGameScene
// directly, or launch the application and step frames to see the whole path.
class LaunchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        director = engine::Director::getInstance();
        // The backend is set here and not left to the launch, because several tests build scenes
        // without ever launching the application.
        ASSERT_TRUE(director->setBackend(std::make_unique<engine::HeadlessBackend>(engine::Size(1280, 720))));
        application = std::make_unique<GameApplication>();
    }
    void TearDown() override {
        // The director goes first, and the scenes it holds with it, so the application is still
        // there while they are taken down.
        engine::Director::destroyInstance();
        application.reset();
    }
    void step(int frames) {
        for (int i = 0; i < frames; ++i) director->stepFrame();
    }
    engine::Node* runningLayer() const { return layerOf(director->getRunningScene()); }

    // Replaces every row of the scene table by a factory that records its row's name, so that the choice
    // can be checked whatever scenes the build has.
    void recordRows() {
        // A factory that makes factories. The inner lambda holds its own copy of the name and the
        // fixture pointer, so the table entries stay usable after recordRows has returned and the
        // local `row` is gone.
        auto row = [this](const std::string& name) {
            return [this, name]() -> engine::Scene* {
                chosen.push_back(name);
                return engine::Scene::create();
            };
        };
        GameApplication::SceneTable& table = application->sceneTable;
        table.passAndPlay = row("passAndPlay");
        table.quickGame = row("quickGame");
        table.bluetooth = row("bluetooth");
        for (size_t i = 0; i < table.trainingLevels.size(); ++i) {
            // The table counts from 0 and the names from 1: training id 3 is entry 3 and records
            // "level4".
            table.trainingLevels[i] = row("level" + std::to_string(i + 1));
        }
        table.training = row("training");
    }

    RecordingHost host;
    engine::Director* director = nullptr;
    std::unique_ptr<GameApplication> application;
    // Names recorded by the factories in the order they were called. It grows until a test clears
    // it, so it also shows repeated launches.
    std::vector<std::string> chosen;
};

// One mode and what it should lead to. `row` is the recorded table row in the first test that uses
// it and the class name of the layer in the other.
struct ModeCase {
    int gameMode;
    int trainingId;  // used when gameMode is training
    const char* row;
};

// Modes 1, 5 and -7 have no row of their own and end at pass-and-play, as mode 3 does. Training
// ids 0 to 4 pick a level by index; 5 and -1 lie outside the table and must reach the plain
// training row instead of indexing past it.
TEST_F(LaunchTest, EachModeSelectsItsRowOfTheSceneTable) {
    recordRows();
    const ModeCase cases[] = {
        {3, 0, "passAndPlay"}, {1, 0, "passAndPlay"}, {5, 0, "passAndPlay"}, {-7, 0, "passAndPlay"},
        {0, 0, "quickGame"},   {4, 0, "bluetooth"},   {2, 0, "level1"},      {2, 3, "level4"},
        {2, 4, "level5"},      {2, 5, "training"},    {2, -1, "training"},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE("gameMode " + std::to_string(c.gameMode) + " trainingId " +
                     std::to_string(c.trainingId));
        // Each mode is given through the helper for its kind of record, so the application reads
        // what a host would supply for that mode.
        if (c.gameMode == GAME_MODE_TRAINING) {
            host.giveTraining(c.trainingId);
        } else if (c.gameMode == GAME_MODE_QUICK_GAME || c.gameMode == GAME_MODE_BLUETOOTH) {
            host.giveConnectedMatch(c.gameMode);
        } else {
            host.giveMatch(c.gameMode);
        }
        // Cleared before loading, so the size of 1 below shows that loading and selecting together
        // called exactly one factory.
        chosen.clear();
        application->loadGameProperties();
        ASSERT_NE(application->selectGameScene(), nullptr);
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(chosen[0], c.row);
    }
}

// The application keeps the record through a base pointer, so dynamic_cast is what shows which
// class was made. The fields checked after it show that the host's values came through as well.
TEST_F(LaunchTest, TheRecordReadHasTheClassItsModeNames) {
    host.giveConnectedMatch(GAME_MODE_BLUETOOTH, true);
    application->loadGameProperties();
    const auto* connected = dynamic_cast<ConnectedMatchProperties*>(application->gameProperties.get());
    ASSERT_NE(connected, nullptr);
    EXPECT_EQ(connected->time, 120);
    EXPECT_TRUE(connected->isServer);

    host.giveTraining(4, false);
    // This load replaces the record, so `connected` points at a dead object from here on and must
    // not be used again.
    application->loadGameProperties();
    const auto* training = dynamic_cast<TrainingProperties*>(application->gameProperties.get());
    ASSERT_NE(training, nullptr);
    EXPECT_EQ(training->trainingId, 4);
    EXPECT_FALSE(training->isHome);
}

// Two cases of a host that returns nothing. With no earlier record, a pass-and-play match with the
// default period is made up; with one, the earlier record stays in force.
TEST_F(LaunchTest, ANullRecordKeepsThePreviousOneOrStartsADefaultMatch) {
    application->loadGameProperties();  // the host has nothing at all
    const auto* fallback = dynamic_cast<MatchProperties*>(application->gameProperties.get());
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->gameMode, GAME_MODE_PASS_AND_PLAY);
    EXPECT_EQ(fallback->time, GameValues::DEFAULT_PERIOD_SECONDS);

    host.giveMatch(GAME_MODE_PASS_AND_PLAY, 2);
    application->loadGameProperties();
    // Theme 2 is the mark of the earlier record: finding it after the next load shows that the
    // null answer did not replace it. The count of 3 includes the loads that gave nothing.
    host.record = nullptr;
    application->loadGameProperties();
    ASSERT_NE(application->gameProperties, nullptr);
    EXPECT_EQ(application->gameProperties->theme, 2);
    EXPECT_EQ(host.loads, 3);
}

// Uses the application's real scene table, unlike the test above that replaces it, so the layers
// are really built here.
TEST_F(LaunchTest, EveryModeStartsAGameLayerThatThisBuildHas) {
    // Quick game and Bluetooth play their connected layers, the other match modes the pass-and-play match;
    // training ids 0 to 4 start drills one to five and any other id the bare training scene.
    const ModeCase cases[] = {{3, 0, "PassAndPlayLayer"},
                              {1, 0, "PassAndPlayLayer"},
                              {0, 0, "QuickGameLayer"},
                              {4, 0, "BluetoothLayer"},
                              {2, 0, "LevelOne"},
                              {2, 1, "LevelTwo"},
                              {2, 2, "LevelThree"},
                              {2, 3, "LevelFour"},
                              {2, 4, "LevelFive"},
                              {2, 5, "TrainingGameLayerScene"},
                              {2, -1, "TrainingGameLayerScene"}};
    for (const ModeCase& c : cases) {
        SCOPED_TRACE("gameMode " + std::to_string(c.gameMode) + " trainingId " +
                     std::to_string(c.trainingId));
        if (c.gameMode == GAME_MODE_TRAINING) {
            host.giveTraining(c.trainingId);
        } else {
            host.giveMatch(c.gameMode);
        }
        application->loadGameProperties();
        engine::Scene* scene = application->selectGameScene();
        ASSERT_NE(scene, nullptr);
        // No director runs this scene, so the test takes its own reference for the time of the
        // checks and gives it back at the end of the round.
        scene->retain();
        engine::Node* layer = layerOf(scene);
        const std::string expected = c.row;
        // One branch per class name, since a dynamic_cast needs its type at compile time. A name
        // without a branch would be checked by nothing, so a new row in the table needs its branch
        // here.
        if (expected == "PassAndPlayLayer") {
            EXPECT_NE(dynamic_cast<PassAndPlayLayer*>(layer), nullptr);
        }
        if (expected == "QuickGameLayer") {
            EXPECT_NE(dynamic_cast<QuickGameLayer*>(layer), nullptr);
        }
        if (expected == "BluetoothLayer") {
            EXPECT_NE(dynamic_cast<BluetoothLayer*>(layer), nullptr);
        }
        if (expected == "LevelOne") {
            EXPECT_NE(dynamic_cast<LevelOne*>(layer), nullptr);
        }
        if (expected == "LevelTwo") {
            EXPECT_NE(dynamic_cast<LevelTwo*>(layer), nullptr);
        }
        if (expected == "LevelThree") {
            EXPECT_NE(dynamic_cast<LevelThree*>(layer), nullptr);
        }
        if (expected == "LevelFour") {
            EXPECT_NE(dynamic_cast<LevelFour*>(layer), nullptr);
        }
        if (expected == "LevelFive") {
            EXPECT_NE(dynamic_cast<LevelFive*>(layer), nullptr);
        }
        if (expected == "TrainingGameLayerScene") {
            // ASSERT, because typeid on a null layer would throw. The cast alone is not enough: it
            // also accepts derived classes, and only typeid compares the exact one.
            ASSERT_NE(dynamic_cast<TrainingGameLayerScene*>(layer), nullptr);
            // The bare scene, not one of the drills.
            EXPECT_EQ(typeid(*layer), typeid(TrainingGameLayerScene));
        }
        scene->release();
    }
}

TEST_F(LaunchTest, LaunchRunsTheStartSceneWhichPushesTheGameSceneOnItsFirstFrame) {
    host.giveMatch(GAME_MODE_PASS_AND_PLAY);
    ASSERT_TRUE(application->applicationDidFinishLaunching());
    // 0.033333335 is the float nearest to 1/30, so the game runs at 30 frames a second.
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 0.033333335f);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(director->getSceneStackDepth(), 1u);
    // Launching alone does not ask the host for its record; that waits for the start scene's own
    // launch.
    EXPECT_EQ(host.loads, 0);

    step(1);  // the start scene enters; its launch fires on the next frame
    EXPECT_NE(dynamic_cast<InitialScene*>(runningLayer()), nullptr);
    // Three frames have now run in all. The record has been read once, and the game scene lies
    // above the start scene, which stays at the bottom of the stack.
    step(2);
    EXPECT_EQ(host.loads, 1);
    EXPECT_EQ(director->getSceneStackDepth(), 2u);
    EXPECT_NE(dynamic_cast<PassAndPlayLayer*>(runningLayer()), nullptr);
}

TEST_F(LaunchTest, CodeOneTwentyLeavesTheStartSceneIdleUntilTheHostReloads) {
    recordRows();
    host.giveMatch(GAME_MODE_PASS_AND_PLAY);
    ASSERT_TRUE(application->applicationDidFinishLaunching());
    step(3);
    ASSERT_EQ(director->getSceneStackDepth(), 2u);
    // `chosen` is not cleared in this test, so the later comparison with two names also proves
    // that nothing was launched in between.
    ASSERT_EQ(chosen, std::vector<std::string>{"passAndPlay"});

    flickNativeMessage(120, "");
    step(60);  // two seconds: nothing launches again by itself
    EXPECT_EQ(director->getSceneStackDepth(), 1u);
    EXPECT_NE(dynamic_cast<InitialScene*>(runningLayer()), nullptr);
    // Still one load: returning to the start scene does not by itself ask the host again.
    EXPECT_EQ(host.loads, 1);

    // The host changes its record, then reloads: the record is read again and names another scene.
    host.giveConnectedMatch(GAME_MODE_BLUETOOTH);
    flickNativeReloadEmptyScene();
    step(3);
    EXPECT_EQ(host.loads, 2);
    EXPECT_EQ(chosen, (std::vector<std::string>{"passAndPlay", "bluetooth"}));
    EXPECT_EQ(director->getSceneStackDepth(), 2u);
    EXPECT_EQ(application->gameProperties->gameMode, GAME_MODE_BLUETOOTH);
}

TEST_F(LaunchTest, AReloadWhileAGameRunsLeavesOnlyTheNewGameAboveTheStartScene) {
    host.giveMatch(GAME_MODE_PASS_AND_PLAY);
    ASSERT_TRUE(application->applicationDidFinishLaunching());
    step(3);
    ASSERT_EQ(director->getSceneStackDepth(), 2u);
    flickNativeReloadEmptyScene();
    step(3);
    EXPECT_EQ(host.loads, 2);
    // A depth of 3 would mean that the old game was still lying under the new one. The reload has
    // to take it off before the next scene is pushed.
    EXPECT_EQ(director->getSceneStackDepth(), 2u);
    EXPECT_NE(dynamic_cast<PassAndPlayLayer*>(runningLayer()), nullptr);
}

TEST_F(LaunchTest, ForegroundRestartsTheFrameLoopWithoutRecreatingTheScene) {
    host.giveMatch(GAME_MODE_PASS_AND_PLAY);
    ASSERT_TRUE(application->applicationDidFinishLaunching());
    step(3);
    engine::Scene* game = director->getRunningScene();
    // The test stops the loop itself; the check after the background call shows that going to the
    // background does not start it again.
    director->stopAnimation();
    application->applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    application->applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    step(1);
    // The same scene pointer and a single load show that the match goes on where it was, and that
    // returning is not treated as a new launch.
    EXPECT_EQ(director->getRunningScene(), game);
    EXPECT_EQ(host.loads, 1);
}

TEST_F(LaunchTest, LanguageIsTheDirectors) {
    director->setCurrentLanguage(engine::LanguageType::PORTUGUESE);
    EXPECT_EQ(application->getCurrentLanguage(), engine::LanguageType::PORTUGUESE);
    // The instance is the application the fixture constructed, so code that reaches it through
    // getInstance sees the same object as the test.
    EXPECT_EQ(GameApplication::getInstance(), application.get());
}

TEST(NativeStart, WritesOneDebugLineTaggedMainAndCreatesTheApplication) {
    // The second round starts with an application already there: a repeated start must log the
    // same single line and still leave an instance. The captured text is compared whole, so any
    // other output on stderr fails the test.
    for (int start = 0; start < 2; ++start) {
        ::testing::internal::CaptureStderr();
        flickNativeStart();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "D/main: flickNativeStart\n");
        EXPECT_NE(GameApplication::getInstance(), nullptr);
    }
}

}  // namespace
