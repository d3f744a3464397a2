#include "connected/ConnectedMatchBallStoppedState.h"

#include "connected/ConnectedMatchBallMovingState.h"
#include "connected/ConnectedMatchBallSleepingState.h"
#include "connected/ConnectedMatchLayer.h"
#include "connected/ConnectedRules.h"
#include "connected/ConnectedTeamStates.h"

using namespace ConnectedRules;

namespace {
/// Seconds between the ball stopping in a small box and the goalkeeper's clearance.
constexpr float GOALKEEPER_CLEARANCE_DELAY_SECONDS = 0.5f;
}  // namespace

void ConnectedMatchBallStoppedState::Enter(BallSprite* ball) {
    // A foul kick has just been set up: this stop is not judged.
    if (ball->faultOccurred) {
        ball->faultOccurred = false;
        return;
    }
    ConnectedMatchLayer* layer = layerOf(ball);
    Field* pitch = field ? field : ball->field;
    if (!layer || !pitch) return;

    const engine::Vec2 position =
        ball->body ? pitch->getPosInDevice(ball->body->GetPosition()) : ball->getPosition();
    // Strictly inside: a ball on the border of a small box is neither cleared nor a goal kick.
    Field::Side side = Field::LEFT;
    bool inSmallBox =
        Field::isPosInsideRect(position, pitch->getFieldAreaRect(Field::GOAL_INNER_AREA, Field::LEFT));
    if (!inSmallBox) {
        side = Field::RIGHT;
        inSmallBox =
            Field::isPosInsideRect(position, pitch->getFieldAreaRect(Field::GOAL_INNER_AREA, Field::RIGHT));
    }
    if (!inSmallBox) {
        layer->setPhysicsEnabledAllButtons(true);
        return;
    }
    SoccerTeam* team1 = layer->getTeam1();
    SoccerTeam* team2 = layer->getTeam2();
    if (!team1 || !team2) return;
    SoccerTeam* defender = team1->getSide(layer->isFirstPeriod()) == side ? team1 : team2;
    if (isIn<ConnectedMatchMyTeamPlayingState>(defender) || isIn<ConnectedMatchTeamKickState>(defender)) {
        // The defender acts on this device: its goalkeeper clears the ball; nobody may touch a piece until
        // then.
        layer->verifyAndAdjustButtonsInInnerArea();
        ball->setPositionInVexel(pitch->getBallGoalShootPos(side));
        layer->setPhysicsEnabledAllButtons(false);
        layer->scheduleOnce([layer](float dt) { layer->applyGKShoot(dt); },
                            GOALKEEPER_CLEARANCE_DELAY_SECONDS, "applyGKShoot");
    } else {
        ball->setGoalKickPosition();
        layer->getDispatcher()->BroadCastMessage(Telegram::GOAL_KICK);
    }
}

void ConnectedMatchBallStoppedState::Execute(BallSprite* ball) {
    if (ball->body && ball->body->IsAwake()) ballTo<ConnectedMatchBallMovingState>(ball, field);
}

void ConnectedMatchBallStoppedState::Exit(BallSprite*) {}

bool ConnectedMatchBallStoppedState::OnMessage(BallSprite* ball, const Telegram& telegram) {
    switch (telegram.type) {
        case Telegram::TURN_ENDED:
        case Telegram::FAULT_FINISHED:
        case Telegram::GOALKEEPER_READY:
        case Telegram::KICKER_SELECTED:
            stopBall(ball);
            ballTo<ConnectedMatchBallSleepingState>(ball, field);
            return true;
        case Telegram::FAULT_KICK_ENDED:
            stopBall(ball);
            ball->resetPosition();
            return true;
        default:
            return false;
    }
}
