#pragma once
// A match between two devices running headless on one side: the recording host hands out a connected
// settings record, the application reads it and the Bluetooth or quick-game layer runs as the scene. The
// test plays the peer: it reads what the layer sends and delivers the peer's messages through the native
// message entry.
#include <memory>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "config/GameProperties.h"
#include "connected/ConnectedMatchLayer.h"
#include "support/HeadlessFixture.h"
#include "support/RecordingHost.h"

class ConnectedFixture : public HeadlessFixture {
  protected:
    void TearDown() override;

    /// Builds and runs the layer of `gameMode` (Bluetooth or quick game) for one frame.
    void startMatch(int gameMode, bool isServer, int periodSeconds = 120);
    /// Raises READY (the host's code 1) and steps until the first period runs.
    void startFirstPeriod();
    /// The peer's message, delivered through the native message entry as a host would.
    static void deliver(int code, const std::string& text);
    /// Commands waiting in the queue.
    static int queued();

    /// sendMessage calls to the host with this code, oldest first.
    std::vector<RecordingHost::Call> sent(int code) const;
    /// Every piece and the ball stop at once.
    void stopAllBodies();
    /// The name of the team's (or the layer's) current state.
    static std::string stateOf(const SoccerTeam* team);
    std::string layerState() const;
    /// Where the team's goalkeeper stands, in physics metres.
    b2Vec2 keeperAt(const SoccerTeam* team) const;
    std::string ballState() const;

    SoccerTeam* team1() const { return layer->team1; }
    SoccerTeam* team2() const { return layer->team2; }

    RecordingHost host;
    std::unique_ptr<GameApplication> application;
    ConnectedMatchLayer* layer = nullptr;
};
