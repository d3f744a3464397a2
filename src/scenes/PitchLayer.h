#pragma once
// A game layer with the pitch and nothing on it: the world is stepped, nobody plays. It stands in for
// the scenes of game modes this build does not have yet, so that the host still sees the field and its
// back key still works.
#include "scenes/BaseLayer.h"

namespace engine {
class Scene;
}

class PitchLayer : public BaseLayer {
  public:
    /// A new scene holding an initialised layer; null when init fails.
    static engine::Scene* scene();

    /// Steps the world (5 velocity and 5 position iterations) unless paused.
    void update(float dt) override;
    bool init() override;
    /// No body moves on an empty pitch except what a test puts there: asleep when none is awake.
    bool isGameSleeping() override;
    SoccerTeam* getTeam1() override { return nullptr; }
    SoccerTeam* getTeam2() override { return nullptr; }
    /// There is no match to report on.
    void showStatisticsActivityFromJava() override {}
    void onMenuButtonClick(int) override {}
};
