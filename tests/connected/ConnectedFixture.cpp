/*
 * Runs one device's side of a two-device match and lets the test act as the peer. startMatch has
 * the host supply a connected record, loads it through the application, then builds the scene and
 * keeps a pointer to its layer, which most other helpers need. Messages enter through deliver and
 * the shared command queue; what the layer sends is found by filtering the host's recorded calls.
 */
#include "ConnectedFixture.h"

#include "app/NativeEntries.h"
#include "config/GameEvents.h"
#include "connected/BluetoothLayer.h"
#include "connected/QuickGameLayer.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "field/Field.h"
#include "host/MessageHandler.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"
#include "pieces/SoccerTeam.h"
#include "rules/FirstPeriodState.h"

void ConnectedFixture::TearDown() {
    HeadlessFixture::TearDown();
    // The queue is shared by the whole process, so commands left in it would reach the next test.
    MessageHandler::getInstance().queue->clear();
    layer = nullptr;
    application.reset();
}

void ConnectedFixture::startMatch(int gameMode, bool isServer, int periodSeconds) {
    // Captured by value, because the host calls this after the arguments may be gone. Each call
    // makes a new record.
    host.record = [gameMode, isServer, periodSeconds]() -> std::unique_ptr<GameProperties> {
        auto properties = std::make_unique<ConnectedMatchProperties>();
        properties->gameMode = gameMode;
        properties->time = periodSeconds;
        properties->isServer = isServer;
        properties->firstPlayerPicturePath = "first.png";
        properties->secondPlayerPicturePath = "second.png";
        return properties;
    };
    application = std::make_unique<GameApplication>();
    // The record is loaded before the layer is built and run, since mode and role come from it.
    application->loadGameProperties();
    engine::Scene* scene =
        gameMode == GAME_MODE_BLUETOOTH ? BluetoothLayer::scene() : QuickGameLayer::scene();
    ASSERT_NE(scene, nullptr);
    for (engine::Node* child : scene->getChildren())
        if (auto* found = dynamic_cast<ConnectedMatchLayer*>(child)) layer = found;
    ASSERT_NE(layer, nullptr);
    runScene(scene);
}

void ConnectedFixture::startFirstPeriod() {
    deliver(1, "");
    // Stops as soon as the period runs; the limit of 30 frames turns a missing start into a
    // failure instead of an endless loop.
    for (int frame = 0; frame < 30 && layerState() != "FirstPeriodState"; ++frame) step();
    ASSERT_EQ(layerState(), "FirstPeriodState");
}

void ConnectedFixture::deliver(int code, const std::string& text) {
    flickNativeMessage(code, text);
}

int ConnectedFixture::queued() {
    return MessageHandler::getInstance().queue->size();
}

std::vector<RecordingHost::Call> ConnectedFixture::sent(int code) const {
    std::vector<RecordingHost::Call> out;
    for (const RecordingHost::Call& call : host.calls)
        if (call.name == "sendMessage" && call.code == code) out.push_back(call);
    return out;
}

void ConnectedFixture::stopAllBodies() {
    // Goalkeepers are not in `pieces`, so they are left alone.
    for (SoccerTeam* team : {team1(), team2()})
        for (FieldPiece* piece : team->pieces) piece->stopBody();
    layer->ball->stopBody();
}

std::string ConnectedFixture::stateOf(const SoccerTeam* team) {
    const State<SoccerTeam>* state = team->getFSM()->getCurrentState();
    // No current state gives an empty name, which equals no expected one.
    return state ? std::string(state->name) : std::string();
}

std::string ConnectedFixture::layerState() const {
    const State<BaseLayer>* state = layer->getFSM()->getCurrentState();
    return state ? std::string(state->name) : std::string();
}

std::string ConnectedFixture::ballState() const {
    const State<BallSprite>* state = layer->ball->getFSM()->getCurrentState();
    return state ? std::string(state->name) : std::string();
}

b2Vec2 ConnectedFixture::keeperAt(const SoccerTeam* team) const {
    return layer->getField()->getPosInVexel(team->goalKeeper->getPosition());
}
