#pragma once
// What the script's `dump` writes: the running scene's layer class, the scene stack depth, and whatever
// the game layer reports about itself.
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Node;
}

namespace Dump {

/// The class name of the running scene's layer ("InitialScene", "PassAndPlayLayer", ...); empty when no
/// scene runs.
std::string runningSceneClass();
/// The dump's fields for the running scene.
nlohmann::ordered_json describeRunningScene();
/// The readable class name of a node.
std::string className(const engine::Node& node);

}  // namespace Dump
