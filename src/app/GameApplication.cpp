#include "app/GameApplication.h"

#include <utility>

#include "app/InitialScene.h"
#include "config/GameValues.h"
#include "connected/BluetoothLayer.h"
#include "connected/QuickGameLayer.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "host/HostBridge.h"
#include "scenes/PassAndPlayLayer.h"
#include "training/LevelFive.h"
#include "training/LevelFour.h"
#include "training/LevelOne.h"
#include "training/LevelThree.h"
#include "training/LevelTwo.h"
#include "training/TrainingGameLayerScene.h"

namespace {

// The frame interval of the game: 1/30 s as the float the engine is given.
constexpr float FRAME_INTERVAL = 0.033333335f;

}  // namespace

GameApplication::GameApplication() = default;

GameApplication::~GameApplication() = default;

GameApplication* GameApplication::getInstance() {
    return dynamic_cast<GameApplication*>(engine::Application::getInstance());
}

GameApplication::SceneTable GameApplication::defaultSceneTable() {
    SceneTable table;
    // The pass-and-play match is the scene of every mode that has no scene of its own.
    table.passAndPlay = [] { return PassAndPlayLayer::scene(); };
    table.quickGame = [] { return QuickGameLayer::scene(); };
    table.bluetooth = [] { return BluetoothLayer::scene(); };
    table.trainingLevels = {[] { return LevelOne::scene(); }, [] { return LevelTwo::scene(); },
                            [] { return LevelThree::scene(); }, [] { return LevelFour::scene(); },
                            [] { return LevelFive::scene(); }};
    table.training = [] { return TrainingGameLayerScene::scene(); };
    return table;
}

bool GameApplication::onLaunchFinished() {
    engine::Director* director = engine::Director::getInstance();
    director->setDisplayStats(false);
    director->setAnimationInterval(FRAME_INTERVAL);
    // A second launch (a new rendering surface) keeps the game that is already running.
    if (director->getSceneStackDepth() > 0) return true;
    engine::Scene* first = InitialScene::scene();
    if (!first) return false;
    director->runWithScene(first);
    return true;
}

void GameApplication::onEnterBackground() {}

void GameApplication::onEnterForeground() {
    engine::Director::getInstance()->startAnimation();
}

engine::LanguageType GameApplication::getCurrentLanguage() {
    return engine::Director::getInstance()->getCurrentLanguage();
}

void GameApplication::loadGameProperties() {
    std::unique_ptr<GameProperties> record = hostBridge().loadGameProperties();
    if (record) {
        gameProperties = std::move(record);
        return;
    }
    // The host has nothing to give: keep the game being played, or, at the very first launch, a
    // pass-and-play match on the first theme, so that every scene finds a record to read.
    if (gameProperties) return;
    auto fallback = std::make_unique<MatchProperties>();
    fallback->gameMode = GAME_MODE_PASS_AND_PLAY;
    fallback->time = GameValues::DEFAULT_PERIOD_SECONDS;
    gameProperties = std::move(fallback);
}

engine::Scene* GameApplication::selectGameScene() {
    const int32_t mode = gameProperties ? gameProperties->gameMode : GAME_MODE_PASS_AND_PLAY;
    const SceneFactory* factory = &sceneTable.passAndPlay;
    switch (mode) {
        case GAME_MODE_QUICK_GAME:
            factory = &sceneTable.quickGame;
            break;
        case GAME_MODE_BLUETOOTH:
            factory = &sceneTable.bluetooth;
            break;
        case GAME_MODE_TRAINING: {
            // A training record names its drill; any other record in this mode gets the generic drill.
            const auto* training = dynamic_cast<const TrainingProperties*>(gameProperties.get());
            const int32_t id = training ? training->trainingId : -1;
            if (id >= 0 && id < int32_t(sceneTable.trainingLevels.size())) {
                factory = &sceneTable.trainingLevels[size_t(id)];
            } else {
                factory = &sceneTable.training;
            }
            break;
        }
        default:
            break;
    }
    return *factory ? (*factory)() : nullptr;
}
