#pragma once
// First match-flow state of a pass-and-play match: waits for the layer's start delay, then starts the
// first period.
#include "framework/State.h"

class BallSprite;
class BaseLayer;
class PassAndPlayLayer;
class SoccerTeam;

class PreMatchState : public State<BaseLayer> {
  public:
    explicit PreMatchState(Field* field) : State<BaseLayer>(field, "PreMatchState") {}

    /// Schedules the layer's updateFSM every frame.
    void Enter(BaseLayer* layer) override;
    /// Changes to a configured FirstPeriodState once startDelayElapsed.
    void Execute(BaseLayer* layer) override;
    /// Unschedules updateFSM.
    void Exit(BaseLayer* layer) override;
    bool OnMessage(BaseLayer* layer, const Telegram& telegram) override;

    /// Stores the match's ball and teams (not owned) for the next state.
    void ConfigureState(BallSprite* b, SoccerTeam* t1, SoccerTeam* t2) {
        ball = b;
        team1 = t1;
        team2 = t2;
    }

    BallSprite* ball = nullptr;
    SoccerTeam* team1 = nullptr;
    SoccerTeam* team2 = nullptr;
    PassAndPlayLayer* passAndPlayLayer = nullptr;  ///< the owner, stored by Enter
};
