#pragma once
// The match for two players sharing one device: the kick-off draw, the contact listener and the local
// foul rule, and the host's pause, resume and restart events.
#include <memory>

#include "scenes/MatchLayer.h"

class ContactListener;

namespace engine {
class EventListenerCustom;
class Scene;
}  // namespace engine

class PassAndPlayLayer : public MatchLayer {
  public:
    PassAndPlayLayer();
    ~PassAndPlayLayer() override;

    /// A new scene holding an initialised layer; null when init fails.
    static engine::Scene* scene();

    /// Contact listener, PreMatchState, and the PAUSE, RESUME and RESTART event listeners.
    bool init() override;
    void onMenuButtonClick(int) override {}
    /// The side whose turn it is resumes its timer, buttons shown by the team states, GAME_RESUMED to the
    /// match flow, then the base resume.
    void resumeGame() override;
    /// Two local teams; randomize() > 50 lets team 2 kick off.
    void initTeams() override;
    /// The ball starts in BallStoppedState.
    void initBall() override;
    /// The head contact decides: an opposing piece hit first by the moving side is charged as a foul.
    void handleFault() override;
    /// Replaces the running scene with a fresh match of the same settings.
    virtual void restartGame();
    /// Resumes unless the host has paused meanwhile.
    void resumeGameAnimationGoal(float dt) override;
    bool isPausedByUser() const override { return pausedByUser; }

    /// Appends a contact while the foul check is armed.
    void pushCollision(const Collision& pair);
    /// The host's pause: halt, statistics screen, GAME_PAUSED to the match flow.
    void pausePassAndPlay();
    /// Adds whether the player paused the match.
    void fillSnapshot(GameSnapshot& out) const override;

    bool pausedByUser = false;                             ///< paused by the host and not yet resumed
    std::unique_ptr<ContactListener> contactListener;      ///< installed on the world; removed before it goes
    engine::EventListenerCustom* pauseListener = nullptr;  ///< owned by the event dispatcher
    engine::EventListenerCustom* resumeListener = nullptr;
    engine::EventListenerCustom* restartListener = nullptr;
};
