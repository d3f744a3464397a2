/*
 * Reports the running scene as ordered JSON. The reported class name and the game's own fields
 * both come from the scene's first layer child, and a scene without one is named by its own class.
 * The general fields go in first, then the game layer adds its own to the same object.
 */
#include "Dump.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "app/MessageHandler.h"
#include "app/SyncQueue.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "scenes/BaseLayer.h"

namespace {

// The scene's content: its first child that is a layer (every scene of the game wraps one).
engine::Layer* sceneLayer(engine::Scene* scene) {
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<engine::Layer*>(child)) return layer;
    }
    return nullptr;
}

}  // namespace

namespace Dump {

std::string className(const engine::Node& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    // The demangler allocates its result with malloc, so it must be released with free rather than
    // delete. When demangling fails, the raw type name is returned instead.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

std::string runningSceneClass() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return "";
    engine::Layer* layer = sceneLayer(scene);
    return layer ? className(*layer) : className(*scene);
}

nlohmann::ordered_json describeRunningScene() {
    engine::Director* director = engine::Director::getInstance();
    nlohmann::ordered_json out;
    out["scene"] = runningSceneClass();
    out["sceneStackDepth"] = director->getSceneStackDepth();
    // Peer messages waiting for a connected match to take them.
    out["queuedCommands"] = MessageHandler::getInstance().queue->size();
    // With no running scene, or a layer that is not a BaseLayer, the cast gives null and only the
    // three fields above are returned.
    if (auto* game = dynamic_cast<BaseLayer*>(sceneLayer(director->getRunningScene()))) game->describe(out);
    return out;
}

}  // namespace Dump
