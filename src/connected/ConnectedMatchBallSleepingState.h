#pragma once
// The ball on the passive device: it moves under replayed flicks but judges nothing; goals and goal kicks
// arrive as the peer's commands.
#include "framework/State.h"

class BallSprite;

class ConnectedMatchBallSleepingState : public State<BallSprite> {
  public:
    explicit ConnectedMatchBallSleepingState(Field* field)
        : State<BallSprite>(field, "ConnectedMatchBallSleepingState") {}

    void Enter(BallSprite* ball) override;
    void Execute(BallSprite* ball) override;
    void Exit(BallSprite* ball) override;
    bool OnMessage(BallSprite* ball, const Telegram& telegram) override;
};
