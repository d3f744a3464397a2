/*
 * Judges a move in two phases, both driven by Execute. While pieces still move, a ball found in a
 * goal mouth only raises one of three pending flags on the layer, chosen by the states of the two
 * teams. Once the game sleeps, the flags are settled into a goal kick, a goal, an own goal or a
 * plain stop. The flags live on the layer and are cleared on Enter, so a verdict covers one move.
 * Broadcasts then let the teams and the ball react.
 */
#include "connected/ConnectedMatchBallMovingState.h"

#include "animations/AnimationDrawer.h"
#include "config/GlobalResources.h"
#include "config/Resources.h"
#include "connected/ConnectedMatchBallSleepingState.h"
#include "connected/ConnectedMatchBallStoppedState.h"
#include "connected/ConnectedMatchLayer.h"
#include "connected/ConnectedRules.h"
#include "connected/ConnectedTeamStates.h"
#include "engine/audio/AudioEngine.h"
#include "host/MessageHandler.h"
#include "host/PeerProtocol.h"
#include "rules/BallMovingState.h"

using namespace ConnectedRules;

namespace {

// An ordinary turn does not count as a shot, so a ball entering the opponent's mouth scores only
// from a kick or a foul kick.
bool isShooting(const SoccerTeam* team) {
    return isIn<ConnectedMatchTeamKickState>(team) || isIn<ConnectedMatchFaultKickState>(team);
}

// The message carries just the team's player number as text; the code tells the peer what happened
// to that team.
void sendWire(int code, const SoccerTeam* team) {
    MessageHandler::getInstance().sendMessageToAndroid(
        code, PeerProtocol::formatInt(SoccerTeam::playerToInt(team->player)));
}

}  // namespace

// Flags left from the previous move would otherwise be settled again as soon as this one comes to
// rest.
void ConnectedMatchBallMovingState::Enter(BallSprite* ball) {
    if (ConnectedMatchLayer* layer = layerOf(ball)) {
        layer->goalKickPending = false;
        layer->goalPending = false;
        layer->ownGoalPending = false;
        // The positions go out once this move has come to rest.
        layer->moveStarted = true;
    }
}

void ConnectedMatchBallMovingState::Execute(BallSprite* ball) {
    ConnectedMatchLayer* layer = layerOf(ball);
    if (!layer) return;
    SoccerTeam* team1 = layer->getTeam1();
    SoccerTeam* team2 = layer->getTeam2();
    if (!team1 || !team2) return;

    if (!layer->isGameSleeping()) {
        Field* pitch = field ? field : ball->field;
        if (!pitch) return;
        const bool firstPeriod = layer->isFirstPeriod();
        const engine::Vec2 position = ball->getPosition();
        const bool inOwn1 = Field::isPosInsideRect(
            position, pitch->getFieldAreaRect(Field::GOAL_MOUTH, team1->getSide(firstPeriod)));
        const bool inOwn2 = Field::isPosInsideRect(
            position, pitch->getFieldAreaRect(Field::GOAL_MOUTH, team2->getSide(firstPeriod)));
        // Leaving here keeps flags already raised, so a ball that bounces back out of the mouth is
        // still judged by its visit.
        if (!inOwn1 && !inOwn2) return;
        const bool waiting1 = isIn<ConnectedMatchTeamWaitingState>(team1);
        const bool waiting2 = isIn<ConnectedMatchTeamWaitingState>(team2);
        // Team states decide the verdict, not just the position. With team 1 in its kick state and
        // team 2 waiting, a ball in team 2's mouth reaches the fourth branch and is a goal, while
        // one in team 1's own mouth stops at this first branch.
        if (inOwn1 && waiting2) {
            layer->ownGoalPending = true;  // team 1, playing here, put the ball into its own goal
        } else if (inOwn1 && waiting1 && isShooting(team2)) {
            layer->goalPending = true;  // goal for team 2
        } else if (inOwn2 && waiting1) {
            layer->ownGoalPending = true;  // team 2 put the ball into its own goal
        } else if (inOwn2 && isShooting(team1) && waiting2) {
            layer->goalPending = true;  // goal for team 1
        } else if (isIn<ConnectedMatchMyTeamPlayingState>(team1) ||
                   isIn<ConnectedMatchMyTeamPlayingState>(team2)) {
            layer->goalKickPending = true;  // no goal in an ordinary turn
        }
        return;
    }

    MessageDispatcher* dispatcher = layer->getDispatcher();
    // Several flags can be up after one move, and the order of these branches ranks them: a goal
    // kick beats a goal, and a goal beats an own goal.
    if (layer->goalKickPending) {
        // The playing team's handling of GOAL_KICK puts this ball to sleep.
        dispatcher->BroadCastMessage(Telegram::GOAL_KICK);
    } else if (layer->goalPending) {
        // The scorer is worked out before the GOAL broadcast, since the answer depends on team
        // states that the message may change.
        SoccerTeam* scorer = isShooting(team1) ? team1 : team2;
        sendWire(PeerProtocol::CMD_SCORE_GOAL, scorer);
        BallMovingState::haltForGoal(layer);
        engine::AudioEngine::getInstance()->playEffect(Resources::SOUND_GOAL, false, 1.0f, 0.0f, 1.0f);
        if (layer->animationDrawer) layer->animationDrawer->goalAnimation();
        dispatcher->BroadCastMessage(Telegram::GOAL);
        ballTo<ConnectedMatchBallSleepingState>(ball, field);
    } else if (layer->ownGoalPending) {
        const bool team1Moved =
            isIn<ConnectedMatchMyTeamPlayingState>(team1) || isIn<ConnectedMatchTeamKickState>(team1);
        const bool team2Moved =
            isIn<ConnectedMatchMyTeamPlayingState>(team2) || isIn<ConnectedMatchTeamKickState>(team2);
        // Only a team that moved the ball can score an own goal; during a foul kick it waits for the
        // foul kick's own end.
        if (!team1Moved && !team2Moved) return;
        SoccerTeam* culprit = (team1Moved || isIn<ConnectedMatchFaultKickState>(team1)) ? team1 : team2;
        sendWire(PeerProtocol::CMD_SCORE_OWN_GOAL, culprit);
        BallMovingState::haltForGoal(layer);
        engine::AudioEngine::getInstance()->playEffect(Resources::SOUND_OWN_GOAL, false, 1.0f, 0.0f, 1.0f);
        if (layer->animationDrawer)
            layer->animationDrawer->warningAnimation(
                GlobalResources::getResource(GlobalResources::TEXT_OWN_GOAL));
        dispatcher->BroadCastMessage(Telegram::OWN_GOAL);
        // The change of state comes after the broadcast because the stopped state has no case for
        // OWN_GOAL; the one here puts the ball back.
        ballTo<ConnectedMatchBallStoppedState>(ball, field);
    } else {
        ballTo<ConnectedMatchBallStoppedState>(ball, field);
    }
}

void ConnectedMatchBallMovingState::Exit(BallSprite*) {}

// Only TURN_ENDED changes the state here. The goal and foul kick messages stop and reposition the
// ball, leaving the next state to whoever sent them or to a later message.
bool ConnectedMatchBallMovingState::OnMessage(BallSprite* ball, const Telegram& telegram) {
    switch (telegram.type) {
        case Telegram::TURN_ENDED:
            stopBall(ball);
            ballTo<ConnectedMatchBallSleepingState>(ball, field);
            return true;
        case Telegram::GOAL:
        case Telegram::OWN_GOAL:
        case Telegram::FAULT_KICK_ENDED:
            stopBall(ball);
            ball->resetPosition();
            return true;
        case Telegram::GOAL_KICK:
            ball->setGoalKickPosition();
            return true;
        default:
            return false;
    }
}
