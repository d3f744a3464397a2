/*
 * Helpers through which the connected states reach the layer, the peer and the dispatcher. Several
 * just supply what each caller would otherwise look up, such as the current period. goalDuringShot
 * does more: it carries out a whole telegram, state change included, while the local team shoots.
 */
#include "connected/ConnectedRules.h"

#include "connected/ConnectedMatchLayer.h"
#include "connected/ConnectedTeamStates.h"
#include "host/MessageHandler.h"
#include "host/PeerProtocol.h"
#include "pieces/FieldPiece.h"

namespace ConnectedRules {

ConnectedMatchLayer* layerOf(const SoccerTeam* team) {
    // A null team or a null layer gives null too, so callers need to test only the result.
    return team ? dynamic_cast<ConnectedMatchLayer*>(team->layer) : nullptr;
}

ConnectedMatchLayer* layerOf(const BallSprite* ball) {
    return ball ? dynamic_cast<ConnectedMatchLayer*>(ball->getMatchLayer()) : nullptr;
}

void stopBall(BallSprite* ball) {
    if (ball) ball->stopBody();
}

void sendTeamCode(const SoccerTeam* team, int code) {
    MessageHandler::getInstance().sendMessageToAndroid(
        code, PeerProtocol::formatInt(SoccerTeam::playerToInt(team->player)));
}

void dispatch(SoccerTeam* team, Telegram::MESSAGE_TYPE type) {
    // Without a dispatcher the telegram is dropped silently.
    if (team->dispatcher) team->dispatcher->DispatchMessage(team->player, team->opponentPlayer, type);
}

void broadcast(SoccerTeam* team, Telegram::MESSAGE_TYPE type) {
    if (team->dispatcher) team->dispatcher->BroadCastMessage(type);
}

void cancelTouchedPiece(SoccerTeam* team) {
    if (FieldPiece* piece = team->getButton(team->touchedPieceIndex)) piece->cancelTouch();
}

void resetFormation(SoccerTeam* team) {
    // A team's side of the field depends on the period, so the period is read from the layer at
    // each call.
    team->resetFormation(team->layer->isFirstPeriod());
}

void resetGoalKeeper(SoccerTeam* team) {
    team->resetGoalKeeper(team->layer->isFirstPeriod());
}

void score(SoccerTeam* team) {
    team->goalScore(team->layer->isFirstPeriod());
}

bool goalDuringShot(SoccerTeam* team, Field* field, const Telegram& telegram) {
    switch (telegram.type) {
        case Telegram::GOAL:
            team->moves = 0;
            // The shooting team's goal is counted here; the remote team's waiting state counts
            // only an own goal.
            score(team);
            team->forceSleep();
            resetFormation(team);
            teamTo<ConnectedMatchMyTeamSleepingState>(team, field,
                                                      ConnectedMatchMyTeamSleepingState::TURN_PASSED);
            return true;
        case Telegram::OWN_GOAL:
            team->moves = 0;
            team->forceSleep();
            resetFormation(team);
            // This team keeps the move after its own goal, now as an ordinary turn.
            teamTo<ConnectedMatchMyTeamPlayingState>(team, field);
            return true;
        default:
            return false;
    }
}

}  // namespace ConnectedRules
