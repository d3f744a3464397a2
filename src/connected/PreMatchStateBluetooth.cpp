/*
 * Waits until the other device is heard, then starts the first period. The side that is not the
 * server sends READY at intervals, the server answers once, and each goes on when its layer has
 * set readyReceived.
 */
#include "connected/PreMatchStateBluetooth.h"

#include <memory>

#include "config/GameValues.h"
#include "connected/BluetoothLayer.h"
#include "engine/base/Clock.h"
#include "host/HostCodes.h"
#include "host/MessageHandler.h"
#include "rules/FirstPeriodState.h"

namespace {
/// The start handshake's host message, with an empty text.
}  // namespace

void PreMatchStateBluetooth::Enter(BaseLayer* layer) {
    readyLayer = dynamic_cast<BluetoothLayer*>(layer);
    layer->schedule([layer](float dt) { layer->updateFSM(dt); }, "updateFSM");
    // Counting from now puts the first probe just over one interval later, not at once.
    if (!isServer) lastProbeMillis = engine::Clock::nowMillis();
}

void PreMatchStateBluetooth::Execute(BaseLayer* layer) {
    // On another kind of layer the cast gave null, and the state neither probes nor starts the
    // match.
    if (!readyLayer) return;
    if (!isServer) {
        const int64_t now = engine::Clock::nowMillis();
        if (now - lastProbeMillis > GameValues::BLUETOOTH_START_CHECK_INTERVAL_MILLIS) {
            lastProbeMillis = now;
            MessageHandler::getInstance().sendMessageToAndroid(HostCodes::Notice::READY, "");
        }
    }
    if (!readyLayer->readyReceived) return;
    // The server answers the probe once, as it starts.
    if (isServer) MessageHandler::getInstance().sendMessageToAndroid(HostCodes::Notice::READY, "");
    auto firstPeriod = std::make_unique<FirstPeriodState>(field);
    // The period gets its ball and teams before ChangeState takes ownership of it.
    firstPeriod->ConfigureState(ball, team1, team2);
    layer->getFSM()->ChangeState(std::move(firstPeriod));
}
