/*
 * Runs the two-device match on top of the connected layer by turning host events into flags and
 * match-flow messages. READY only sets a flag, while PAUSE halts play at once and starts a poll.
 * RESUME merely clears the waiting flag; the next poll then restarts play, so the actual resume
 * happens in the scheduled callback and not in the event handler.
 */
#include "connected/BluetoothLayer.h"

#include <memory>

#include "config/GameEvents.h"
#include "config/GameProperties.h"
#include "connected/PreMatchStateBluetooth.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerCustom.h"
#include "engine/node/Scene.h"
#include "host/MessageHandler.h"
#include "scenes/GameSnapshot.h"

namespace {
/// Seconds between two looks at whether the host has resumed.
constexpr float RESUME_POLL_SECONDS = 0.5f;
}  // namespace

engine::Scene* BluetoothLayer::scene() {
    return engine::Scene::createWithLayer(new BluetoothLayer());
}

bool BluetoothLayer::init() {
    // The base comes first: the state set up below uses the field, ball, teams and state machine.
    if (!ConnectedMatchLayer::init()) return false;
    readyReceived = false;
    pauseReceived = false;

    engine::EventDispatcher* events = getEventDispatcher();
    events->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create(GameEvents::READY,
                                            [this](engine::EventCustom*) { readyReceived = true; }),
        this);
    events->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create(GameEvents::PAUSE,
                                            [this](engine::EventCustom*) { pauseBluetooth(); }),
        this);
    events->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create(GameEvents::RESUME,
                                            [this](engine::EventCustom*) { waitingForResume = false; }),
        this);

    // With settings of any other type the cast gives null, and this device starts as the
    // non-server side.
    const auto* connected = dynamic_cast<const ConnectedMatchProperties*>(&properties());
    auto preMatch = std::make_unique<PreMatchStateBluetooth>(field.get(), connected && connected->isServer);
    // Configured before the move below, which hands ownership to the state machine and leaves this
    // pointer empty.
    preMatch->ConfigureState(ball, team1, team2);
    stateMachine->SetInitialState(std::move(preMatch));
    return true;
}

void BluetoothLayer::pauseBluetooth() {
    haltGame();
    pauseReceived = true;
    showPauseGameDialog();
    HandleMessage(Telegram(0, 0, Telegram::GAME_PAUSED));
}

void BluetoothLayer::showPauseGameDialog() {
    showStatisticsActivityFromJava();
    waitingForResume = true;
    schedule([this](float dt) { verifyShowPauseGameDialog(dt); }, RESUME_POLL_SECONDS,
             "verifyShowPauseGameDialog");
}

// The wait adds up to one interval: a resume arriving 0.1 s after a poll takes effect about 0.4 s
// later.
void BluetoothLayer::verifyShowPauseGameDialog(float) {
    if (waitingForResume) return;
    // Resumes the layer the message handler currently holds, and this one only if it holds none.
    ConnectedMatchLayer* playing = MessageHandler::getInstance().layer;
    (playing ? playing : this)->resumeGame();
    // Cleared before GAME_RESUMED goes out, so that its handlers no longer see the match as paused
    // by the user.
    pauseReceived = false;
    HandleMessage(Telegram(0, 0, Telegram::GAME_RESUMED));
    unschedule("verifyShowPauseGameDialog");
}

void BluetoothLayer::resumeGameAnimationGoal(float dt) {
    if (pauseReceived) return;
    ConnectedMatchLayer::resumeGameAnimationGoal(dt);
}

void BluetoothLayer::fillSnapshot(GameSnapshot& out) const {
    ConnectedMatchLayer::fillSnapshot(out);
    // The flags have a place only in the connected part of the snapshot; without it they are left
    // out.
    if (!out.connected) return;
    out.connected->readyReceived = readyReceived;
    out.connected->pauseReceived = pauseReceived;
    out.connected->waitingForResume = waitingForResume;
}
