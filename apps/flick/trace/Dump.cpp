/*
 * Turns the running scene into JSON and into a small array of state pointers. Everything starts at
 * the director's running scene, whose first layer child is taken as its content; if that layer is
 * a game layer, it fills a GameSnapshot, which is written out field by field. Details the snapshot
 * does not supply here, such as the exact classes of states, are then read from the live objects
 * and added to the same JSON. Missing scenes, layers and snapshot parts give null, empty strings
 * or absent keys. Class names and cast answers are cached per thread, so the caches need no lock.
 */
#include "trace/Dump.h"

#include <cxxabi.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

#include "engine/node/Director.h"
#include "engine/node/Layer.h"
#include "engine/node/Scene.h"
#include "engine/render/DrawNode.h"
#include "framework/State.h"
#include "host/MessageHandler.h"
#include "host/SyncQueue.h"
#include "pieces/BallSprite.h"
#include "pieces/SoccerTeam.h"
#include "scenes/BaseLayer.h"
#include "scenes/GameSnapshot.h"
#include "scenes/MatchLayer.h"

namespace {

// dynamic_cast<To*>(from), its answer remembered for the last few classes `from` was of: the answer
// (none, or where in the object the `To` part lies) depends on the object's class alone. Asked several
// times a frame of the running scene's content, where the cast's walk through the class names showed.
template <typename To, typename From>
To* cast(From* from) {
    if (!from) return nullptr;
    struct Known {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool is = false;
    };
    // Each pair of To and From has its own four slots on each thread. An unused slot holds a null
    // type, which no object's type equals, so it never matches.
    thread_local Known known[4];
    thread_local unsigned next = 0;
    const std::type_info* type = &typeid(*from);
    auto* bytes = reinterpret_cast<char*>(const_cast<std::remove_const_t<From>*>(from));
    // Types are compared by address. Should one class have two type_info objects, the lookup
    // merely misses and the real dynamic_cast below answers, so a miss costs time and never
    // correctness.
    for (const Known& k : known)
        if (k.type == type) return k.is ? reinterpret_cast<To*>(bytes + k.offset) : nullptr;
    To* to = dynamic_cast<To*>(from);
    // The slots are filled in a ring: the fifth class seen replaces the first. Failed casts are
    // stored too, with is false, so a repeated "no" is as quick as a repeated "yes".
    Known& slot = known[next++ % 4];
    slot.type = type;
    slot.is = to != nullptr;
    slot.offset = to ? reinterpret_cast<const char*>(to) - bytes : 0;
    return to;
}

// The scene's content: its first child that is a layer (every scene of the game wraps one).
engine::Layer* sceneLayer(engine::Scene* scene) {
    if (!scene) return nullptr;
    // Child order decides: when a scene holds several layers, only the first is described.
    for (engine::Node* child : scene->getChildren()) {
        if (auto* layer = cast<engine::Layer>(child)) return layer;
    }
    return nullptr;
}

/// The readable class name of a machine's state; empty for none.
template <typename T>
std::string stateClass(const State<T>* state) {
    return state ? Dump::typeName(typeid(*state)) : std::string();
}

/// The exact classes of a machine's current and previous states, which the rules test.
template <typename T>
void addStateClasses(const StateMachine<T>* machine, nlohmann::ordered_json& out) {
    // Both keys are written even without a machine or a state, as empty strings, so a reader can
    // count on finding them.
    out["stateClass"] = stateClass(machine ? machine->getCurrentState() : nullptr);
    out["previousStateClass"] = stateClass(machine ? machine->getPreviousState() : nullptr);
}

// The core's snapshot written with the dump's field names, in the dump's order; a field, once written, is
// never renamed.
using Json = nlohmann::ordered_json;

Json toJson(const TeamSnapshot& team) {
    Json out;
    out["player"] = team.player;
    out["state"] = team.state;
    out["goals"] = team.goals;
    out["moves"] = team.moves;
    out["kicks"] = team.kicks;
    out["faults"] = team.faults;
    out["touches"] = team.touches;
    out["kicker"] = team.kicker;
    out["touchedPiece"] = team.touchedPiece;
    out["timerMillis"] = team.timerMillis;
    out["timerPaused"] = team.timerPaused;
    // Made an array explicitly, so that a team without pieces is written as [] and not as null.
    Json pieces = Json::array();
    for (const PieceSnapshot& piece : team.pieces) {
        Json entry;
        entry["index"] = piece.index;
        entry["x"] = piece.x;
        entry["y"] = piece.y;
        entry["awake"] = piece.awake;
        entry["isKicker"] = piece.isKicker;
        entry["touches"] = piece.touches;
        pieces.push_back(entry);
    }
    out["pieces"] = pieces;
    // Stays null unless there is a goalkeeper; the goalKeeper key is written either way, unlike
    // the optional training fields, which are left out when unset.
    Json keeper;
    if (team.goalKeeper) {
        keeper["x"] = team.goalKeeper->x;
        keeper["y"] = team.goalKeeper->y;
        keeper["awake"] = team.goalKeeper->awake;
        keeper["joystickVisible"] = team.goalKeeper->joystickVisible;
    }
    out["goalKeeper"] = keeper;
    return out;
}

Json toJson(const BallSnapshot& ball) {
    Json out;
    out["state"] = ball.state;
    out["x"] = ball.x;
    out["y"] = ball.y;
    out["awake"] = ball.awake;
    out["faultOccurred"] = ball.faultOccurred;
    return out;
}

Json toJson(const MatchHudSnapshot& hud) {
    Json out;
    out["clock"] = hud.clock;
    out["moves"] = hud.moves;
    out["period"] = hud.period;
    out["leftScore"] = hud.leftScore;
    out["rightScore"] = hud.rightScore;
    out["sidesSwapped"] = hud.sidesSwapped;
    out["leftName"] = hud.leftName;
    out["rightName"] = hud.rightName;
    out["leftPicture"] = hud.leftPicture;
    out["rightPicture"] = hud.rightPicture;
    out["leftTurnTimerVisible"] = hud.leftTurnTimerVisible;
    out["rightTurnTimerVisible"] = hud.rightTurnTimerVisible;
    out["turnTimerPercent"] = hud.turnTimerPercent;
    return out;
}

Json toJson(const TrainingSnapshot& training) {
    Json out;
    out["drill"] = training.drill;
    out["isHome"] = training.isHome;
    out["clockSeconds"] = training.clockSeconds;
    out["phase"] = training.phase;
    out["slots"] = training.slots;
    // From here on each value is optional and its key appears only when it is set. An absent key
    // therefore means "not reported", which differs from 0 or false.
    if (training.attempts) out["attempts"] = *training.attempts;
    if (training.goals) out["goals"] = *training.goals;
    if (training.conceded) out["conceded"] = *training.conceded;
    if (training.inPosition) out["inPosition"] = *training.inPosition;
    if (training.shotArmed) out["shotArmed"] = *training.shotArmed;
    if (training.kickButtonVisible) out["kickButtonVisible"] = *training.kickButtonVisible;
    if (training.waitingForConfirm) out["waitingForConfirm"] = *training.waitingForConfirm;
    // The table points at the optionals, so nothing is copied and the three places share one way
    // of being written. A ball at (3, 4) at rest becomes "ball": {"x": 3, "y": 4, "moving":
    // false}, with the numbers in the fields' own type.
    const std::pair<const char*, const std::optional<EntityPlace>*> places[] = {
        {"piece", &training.piece}, {"ball", &training.ball}, {"keeper", &training.keeper}};
    for (const auto& [name, place] : places)
        if (*place) out[name] = {{"x", (*place)->x}, {"y", (*place)->y}, {"moving", (*place)->moving}};
    return out;
}

// Keys go into out in the order of these lines, since ordered_json keeps insertion order. The
// team1, team2 and ball objects made here are the ones describeRunningScene extends afterwards, so
// this has to run first.
void addSnapshot(const GameSnapshot& game, Json& out) {
    out["layerState"] = game.layerState;
    out["paused"] = game.paused;
    out["startDelayElapsed"] = game.startDelayElapsed;
    out["matchEnded"] = game.matchEnded;
    out["breakSeconds"] = game.breakSeconds;
    out["theme"] = game.theme;
    out["warnings"] = game.warnings;
    if (const auto& match = game.match) {
        out["foulCheckArmed"] = match->foulCheckArmed;
        out["kickAllowed"] = match->kickAllowed;
        out["collisions"] = match->collisions;
        out["kickButtonVisible"] = match->kickButtonVisible;
        out["confirmButtonVisible"] = match->confirmButtonVisible;
        if (match->team1) out["team1"] = toJson(*match->team1);
        if (match->team2) out["team2"] = toJson(*match->team2);
        if (match->ball) out["ball"] = toJson(*match->ball);
        if (match->hud) out["hud"] = toJson(*match->hud);
    }
    if (game.pausedByUser) out["pausedByUser"] = *game.pausedByUser;
    if (game.training) out["training"] = toJson(*game.training);
    if (const auto& connected = game.connected) {
        // ordered_json stores its keys in a vector, so adding another key to out could leave this
        // reference dangling; only c is written to while it is in use.
        Json& c = out["connected"];
        c["goalKickPending"] = connected->goalKickPending;
        c["goalPending"] = connected->goalPending;
        c["ownGoalPending"] = connected->ownGoalPending;
        c["rejectedCommands"] = connected->rejectedCommands;
        c["snaps"] = connected->snaps;
        c["lastSnapMaxErrorMetres"] = connected->lastSnapMaxErrorMetres;
        if (connected->readyReceived) c["readyReceived"] = *connected->readyReceived;
        if (connected->pauseReceived) c["pauseReceived"] = *connected->pauseReceived;
        if (connected->waitingForResume) c["waitingForResume"] = *connected->waitingForResume;
    }
}

void addTeamExtras(const MatchLayer& layer, const SoccerTeam* team, nlohmann::ordered_json& out) {
    if (!team) return;
    addStateClasses(team->getFSM(), out);
    // The goal this side defends in the current period.
    out["defends"] = team->getSide(layer.isFirstPeriod()) == Field::LEFT ? "LEFT" : "RIGHT";
    out["startedFirstPeriod"] = team->startedFirstPeriod;
}

}  // namespace

namespace Dump {

std::string typeName(const std::type_info& type) {
    // Asked every frame for the running scene and at every state change: each type is read once.
    thread_local std::unordered_map<const std::type_info*, std::string> known;
    // Keyed by the address of the type_info, which lives as long as the program, so stored keys
    // stay valid.
    auto it = known.find(&type);
    if (it != known.end()) return it->second;
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, hence std::free as the deleter. If it fails,
    // the raw type name is used and cached, so the result is still a usable name.
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
    known.emplace(&type, name);
    return name;
}

std::string className(const engine::Node& node) {
    return typeName(typeid(node));
}

std::string runningSceneClass() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return "";
    engine::Layer* layer = sceneLayer(scene);
    // A scene without a layer among its children is named by its own class, so an empty result is
    // left to mean that no scene runs.
    return layer ? className(*layer) : className(*scene);
}

// Null passes straight through sceneLayer and cast, so a missing director, scene or layer, and a
// layer of another class, all end in null without separate checks.
BaseLayer* runningGameLayer() {
    engine::Director* director = engine::Director::getInstanceIfExists();
    return director ? cast<BaseLayer>(sceneLayer(director->getRunningScene())) : nullptr;
}

// Gathers addresses only and builds no names or JSON, which keeps it much cheaper than
// describeStates. The slots start as null, and a game layer that is not a MatchLayer fills slot 0
// alone.
std::array<const void*, 4> currentStates() {
    std::array<const void*, 4> states{};
    BaseLayer* game = runningGameLayer();
    if (!game) return states;
    if (game->getFSM()) states[0] = game->getFSM()->getCurrentState();
    if (auto* match = cast<MatchLayer>(game)) {
        if (match->team1 && match->team1->getFSM()) states[1] = match->team1->getFSM()->getCurrentState();
        if (match->team2 && match->team2->getFSM()) states[2] = match->team2->getFSM()->getCurrentState();
        if (match->ball && match->ball->getFSM()) states[3] = match->ball->getFSM()->getCurrentState();
    }
    return states;
}

// Gives a null JSON value when no game runs. For a game layer other than a MatchLayer only "layer"
// is present, so readers should not expect the team, ball and sleeping keys.
nlohmann::ordered_json describeStates() {
    nlohmann::ordered_json out;
    BaseLayer* game = runningGameLayer();
    if (!game) return out;
    out["layer"] = stateClass(game->getFSM() ? game->getFSM()->getCurrentState() : nullptr);
    if (auto* match = dynamic_cast<MatchLayer*>(game)) {
        out["team1"] = stateClass(match->team1 ? match->team1->getFSM()->getCurrentState() : nullptr);
        out["team2"] = stateClass(match->team2 ? match->team2->getFSM()->getCurrentState() : nullptr);
        out["ball"] = stateClass(match->ball ? match->ball->getFSM()->getCurrentState() : nullptr);
        out["sleeping"] = match->isGameSleeping();
    }
    return out;
}

nlohmann::ordered_json describeRunningScene() {
    engine::Director* director = engine::Director::getInstance();
    nlohmann::ordered_json out;
    out["scene"] = runningSceneClass();
    out["sceneStackDepth"] = director->getSceneStackDepth();
    // Peer messages waiting for a connected match to take them.
    out["queuedCommands"] = MessageHandler::getInstance().queue->size();
    auto* game = dynamic_cast<BaseLayer*>(sceneLayer(director->getRunningScene()));
    // Scenes that are not games, such as menus, end here with just the scene, the stack depth and
    // the queue size.
    if (!game) return out;
    GameSnapshot snapshot;
    game->fillSnapshot(snapshot);
    addSnapshot(snapshot, out);
    const StateMachine<BaseLayer>* flow = game->getFSM();
    // At the top level these keys carry the prefix "layer"; inside the team and ball objects
    // addStateClasses writes the same facts as stateClass and previousStateClass.
    out["layerStateClass"] = stateClass(flow ? flow->getCurrentState() : nullptr);
    out["layerPreviousStateClass"] = stateClass(flow ? flow->getPreviousState() : nullptr);
    if (auto* match = dynamic_cast<MatchLayer*>(game)) {
        out["isFirstPeriod"] = match->isFirstPeriod();
        out["isGameSleeping"] = match->isGameSleeping();
        // A missing area node is written as false, the same as a hidden one.
        out["goalKeeperAreaLeftVisible"] =
            match->goalKeeperAreaLeft && match->goalKeeperAreaLeft->isVisible();
        out["goalKeeperAreaRightVisible"] =
            match->goalKeeperAreaRight && match->goalKeeperAreaRight->isVisible();
        // The contains test comes first because out["team1"] would create the key, and a team the
        // snapshot left out would then show up in the dump.
        if (out.contains("team1")) addTeamExtras(*match, match->team1, out["team1"]);
        if (out.contains("team2")) addTeamExtras(*match, match->team2, out["team2"]);
        if (out.contains("ball") && match->ball) addStateClasses(match->ball->getFSM(), out["ball"]);
    }
    return out;
}

}  // namespace Dump
