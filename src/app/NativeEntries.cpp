#include "app/NativeEntries.h"

#include <memory>

#include "app/GameApplication.h"
#include "app/InitialScene.h"
#include "engine/base/Log.h"
#include "engine/node/Director.h"

namespace {

// The process-wide owner of the one application object.
std::unique_ptr<GameApplication>& applicationOwner() {
    static std::unique_ptr<GameApplication> owner;
    return owner;
}

}  // namespace

void flickNativeStart() {
    engine::logLine(engine::LogPriority::DEBUG, "main", "flickNativeStart");
    // The previous application, if any, goes first: the engine knows one application at a time.
    applicationOwner().reset();
    applicationOwner() = std::make_unique<GameApplication>();
}

void flickNativeReloadEmptyScene() {
    engine::Scene* scene = InitialScene::scene();
    if (!scene) return;
    // A game scene still above the start scene goes too, so that a reload always leaves exactly the
    // fresh start scene, which then launches the new game above itself.
    engine::Director* director = engine::Director::getInstance();
    director->popToRootScene();
    director->replaceScene(scene);
}
