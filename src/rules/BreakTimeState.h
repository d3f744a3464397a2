#pragma once
// Half time: both teams wait, the half-time message shows after 5 s, and the second period starts
// after 10 s.
#include "framework/State.h"

class BallSprite;
class BaseLayer;
class SoccerTeam;

class BreakTimeState : public State<BaseLayer> {
  public:
    explicit BreakTimeState(Field* field) : State<BaseLayer>(field, "BreakTimeState") {}

    /// breakSeconds 0 and the 1 s breakTime timer; kick button hidden; both teams to waiting states.
    void Enter(BaseLayer* layer) override;
    /// At 5 s the half-time animation; at 10 s the second period (only after a first period).
    void Execute(BaseLayer* layer) override;
    /// breakSeconds 0.
    void Exit(BaseLayer* layer) override;
    bool OnMessage(BaseLayer* layer, const Telegram& telegram) override;

    void ConfigureState(BallSprite* b, SoccerTeam* t1, SoccerTeam* t2) {
        ball = b;
        team1 = t1;
        team2 = t2;
    }

    SoccerTeam* team1 = nullptr;
    SoccerTeam* team2 = nullptr;
    BallSprite* ball = nullptr;
    bool halfTimeAnimationPending = false;  ///< from Enter until the half-time message is queued
};
