#include "app/InitialScene.h"

#include "app/GameApplication.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"

engine::Scene* InitialScene::scene() {
    return engine::Scene::createWithLayer(new InitialScene());
}

bool InitialScene::init() {
    if (!engine::Layer::init()) return false;
    // Runs on the first frame after the scene starts; once only, so the scene stays idle when the host
    // pops the game scene and shows it again.
    scheduleOnce([this](float dt) { launchGame(dt); }, 0.0f, "launchGame");
    return true;
}

void InitialScene::launchGame(float) {
    GameApplication* application = GameApplication::getInstance();
    if (!application) return;
    application->loadGameProperties();
    if (engine::Scene* game = application->selectGameScene()) {
        // A push: this scene stays below the game scene.
        engine::Director::getInstance()->pushScene(game);
    }
}
