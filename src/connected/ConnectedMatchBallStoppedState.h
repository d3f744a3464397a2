#pragma once
// The ball at rest on the device that referees: judges where it stopped (clearance or goal kick) and starts
// watching as soon as it moves.
#include "framework/State.h"

class BallSprite;

class ConnectedMatchBallStoppedState : public State<BallSprite> {
  public:
    explicit ConnectedMatchBallStoppedState(Field* field)
        : State<BallSprite>(field, "ConnectedMatchBallStoppedState") {}

    void Enter(BallSprite* ball) override;
    void Execute(BallSprite* ball) override;
    void Exit(BallSprite* ball) override;
    bool OnMessage(BallSprite* ball, const Telegram& telegram) override;
};
