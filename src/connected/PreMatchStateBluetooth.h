#pragma once
// The start handshake of a Bluetooth match. The device that is not the server probes the peer (code 1)
// every BLUETOOTH_START_CHECK_INTERVAL_MILLIS until the host reports the peer's answer (READY); the server
// waits for the first probe, answers once and starts. Neither side gives up.
#include <cstdint>

#include "framework/State.h"

class BallSprite;
class BaseLayer;
class BluetoothLayer;
class SoccerTeam;

class PreMatchStateBluetooth : public State<BaseLayer> {
  public:
    PreMatchStateBluetooth(Field* field, bool isServer)
        : State<BaseLayer>(field, "PreMatchStateBluetooth"), isServer(isServer) {}

    /// Schedules the layer's updateFSM every frame; the probing side starts its probe clock.
    void Enter(BaseLayer* layer) override;
    /// Probes (not the server) and starts the first period once READY has arrived.
    void Execute(BaseLayer* layer) override;
    void Exit(BaseLayer*) override {}
    bool OnMessage(BaseLayer*, const Telegram&) override { return false; }

    /// Stores the match's ball and teams (not owned) for the first period.
    void ConfigureState(BallSprite* b, SoccerTeam* t1, SoccerTeam* t2) {
        ball = b;
        team1 = t1;
        team2 = t2;
    }

    BallSprite* ball = nullptr;
    SoccerTeam* team1 = nullptr;
    SoccerTeam* team2 = nullptr;
    BluetoothLayer* readyLayer = nullptr;  ///< the owner, set by Enter
    int64_t lastProbeMillis = 0;           ///< engine clock at the last probe, milliseconds
    const bool isServer;                   ///< this device hosts the connection
};
