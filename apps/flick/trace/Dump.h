#pragma once
// What the script's `dump` writes: the running scene's layer class, the scene stack depth, and whatever
// the game layer reports about itself.
#include <array>
#include <string>
#include <typeinfo>

#include <nlohmann/json.hpp>

class BaseLayer;

namespace engine {
class Node;
}

namespace Dump {

/// The class name of the running scene's layer ("InitialScene", "PassAndPlayLayer", ...); empty when no
/// scene runs.
std::string runningSceneClass();
/// The running scene's game layer, or null when the scene is not a game.
BaseLayer* runningGameLayer();
/// The current states of the game's machines (match flow, team 1, team 2, ball), by object: a state
/// entered again is a new object. Null where there is no machine or no state.
std::array<const void*, 4> currentStates();
/// {"layer":..., "team1":..., "team2":..., "ball":...} with the exact classes of the current states and
/// "sleeping" (nothing on the pitch moves), for the trace line written when a state changes.
nlohmann::ordered_json describeStates();
/// The dump's fields for the running scene.
nlohmann::ordered_json describeRunningScene();
/// The readable class name of a node.
std::string className(const engine::Node& node);
/// The readable name of a type.
std::string typeName(const std::type_info& type);

}  // namespace Dump
