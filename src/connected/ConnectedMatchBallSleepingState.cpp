/*
 * Changes only when a telegram arrives: every telegram handled here halts the ball, and those that
 * pass the turn, start a kick or report a goal also move it to the stopped state, where this
 * device begins to judge.
 */
#include "connected/ConnectedMatchBallSleepingState.h"

#include "connected/ConnectedMatchBallStoppedState.h"
#include "connected/ConnectedRules.h"

using namespace ConnectedRules;

void ConnectedMatchBallSleepingState::Enter(BallSprite*) {}

void ConnectedMatchBallSleepingState::Execute(BallSprite*) {}

void ConnectedMatchBallSleepingState::Exit(BallSprite*) {}

bool ConnectedMatchBallSleepingState::OnMessage(BallSprite* ball, const Telegram& telegram) {
    switch (telegram.type) {
        case Telegram::TURN_ENDED:
        case Telegram::FAULT_FINISHED:
        case Telegram::GOALKEEPER_READY:
        case Telegram::KICKER_SELECTED:
            stopBall(ball);
            ballTo<ConnectedMatchBallStoppedState>(ball, field);
            return true;
        case Telegram::GOAL:
            stopBall(ball);
            ball->resetPosition();
            ballTo<ConnectedMatchBallStoppedState>(ball, field);
            return true;
        // Unlike GOAL, these two put the ball back without a change of state, so this device goes
        // on without judging.
        case Telegram::OWN_GOAL:
        case Telegram::FAULT_KICK_ENDED:
            stopBall(ball);
            ball->resetPosition();
            return true;
        default:
            return false;
    }
}
