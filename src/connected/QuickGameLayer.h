#pragma once
// A quick game between two devices: the host starts it (READY after this side's code 1), pauses and
// resumes it at once on its events, and shows the opponent's picture once it has downloaded it.
#include "connected/ConnectedMatchLayer.h"

namespace engine {
class Scene;
}  // namespace engine

class QuickGameLayer : public ConnectedMatchLayer {
  public:
    /// A new scene holding an initialised layer; null when init fails.
    static engine::Scene* scene();

    /// ConnectedMatchLayer::init, the READY, OPPONENT_IMAGE_LOADED, PAUSE and RESUME listeners, then
    /// PreMatchStateQuickGame.
    bool init() override;
    /// Reloads both players' pictures from their paths onto the HUD, keeping the second period's swap of
    /// sides.
    void onImageDownloaded();
    /// READY: the first period starts.
    void startMatch();
    /// Between the host's pause and its resume; a kick-off in that time starts the period held.
    bool isPausedByUser() const override { return pausedByUser; }
    /// Nothing while the host's pause lasts: its resume resumes play.
    void resumeGameAnimationGoal(float dt) override;
    /// Adds whether the player paused the match.
    void fillSnapshot(GameSnapshot& out) const override;

    bool pausedByUser = false;  ///< paused by the host and not yet resumed
};
