#pragma once
// The ball at rest: judges where it stopped (goalkeeper clearance or goal kick from a small box) and
// waits for the next move.
#include "framework/State.h"

class BallSprite;

class BallStoppedState : public State<BallSprite> {
  public:
    explicit BallStoppedState(Field* field) : State<BallSprite>(field, "BallStopped") {}

    /// After a foul only clears faultOccurred. In a small box: the defender's goalkeeper clears it
    /// (0.5 s later) while the defender plays or kicks, otherwise a goal kick. Elsewhere: touches on.
    void Enter(BallSprite* ball) override;
    /// Changes to BallMovingState as soon as the ball's body is awake.
    void Execute(BallSprite* ball) override;
    void Exit(BallSprite* ball) override;
    /// Handles nothing.
    bool OnMessage(BallSprite* ball, const Telegram& telegram) override;
};
