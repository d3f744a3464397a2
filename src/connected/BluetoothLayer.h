#pragma once
// A match between two devices over Bluetooth: its own start handshake (PreMatchStateBluetooth), and a
// pause that holds until the host's resume, polled behind the pause dialog every 0.5 s, holding back the
// automatic end of a goal pause meanwhile.
#include "connected/ConnectedMatchLayer.h"

namespace engine {
class Scene;
}  // namespace engine

class BluetoothLayer : public ConnectedMatchLayer {
  public:
    /// A new scene holding an initialised layer; null when init fails.
    static engine::Scene* scene();

    /// ConnectedMatchLayer::init, the READY, PAUSE and RESUME listeners, then PreMatchStateBluetooth.
    bool init() override;
    /// Nothing while a host pause is in progress; play then resumes through the pause dialog.
    void resumeGameAnimationGoal(float dt) override;
    /// From the host's pause until play has resumed behind the pause dialog.
    bool isPausedByUser() const override { return pauseReceived; }

    /// The host's pause: halt, the pause dialog, GAME_PAUSED to the match flow.
    void pauseBluetooth();
    /// The host's statistics screen, then polls for the resume every 0.5 s.
    void showPauseGameDialog();
    /// Once the host's resume has arrived: resume play, GAME_RESUMED to the match flow, stop polling.
    void verifyShowPauseGameDialog(float dt);

    /// Adds the handshake and pause flags to the snapshot.
    void fillSnapshot(GameSnapshot& out) const override;

    bool readyReceived = false;     ///< the peer answered the start handshake
    bool pauseReceived = false;     ///< the host paused; holds back the end of a goal pause
    bool waitingForResume = false;  ///< the pause dialog is up and the host has not resumed yet
};
