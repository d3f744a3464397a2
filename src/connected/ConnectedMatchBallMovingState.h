#pragma once
// The ball on the device that referees, while anything moves: it watches the goal mouths and, once everything
// rests, settles the move and tells the peer (300, 301) or gives the goal kick.
#include "framework/State.h"

class BallSprite;

class ConnectedMatchBallMovingState : public State<BallSprite> {
  public:
    explicit ConnectedMatchBallMovingState(Field* field)
        : State<BallSprite>(field, "ConnectedMatchBallMovingState") {}

    void Enter(BallSprite* ball) override;
    void Execute(BallSprite* ball) override;
    void Exit(BallSprite* ball) override;
    bool OnMessage(BallSprite* ball, const Telegram& telegram) override;
};
