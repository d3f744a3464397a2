/*
 * Runs this device's announced shot until everything has come to rest. Enter gives the team its
 * kick allowance and a fresh timer; Execute waits for the shot to be spent, then moves the ball
 * and both teams to their sleeping states and tells the peer. A goal or a foul during the shot
 * arrives in OnMessage and takes the team out of this state before that.
 */
#include "connected/ConnectedTeamStates.h"

#include "config/GameValues.h"
#include "connected/ConnectedMatchBallSleepingState.h"
#include "connected/ConnectedMatchLayer.h"
#include "connected/ConnectedRules.h"
#include "engine/input/MenuItemImage.h"
#include "host/PeerProtocol.h"
#include "hud/MatchHudLayer.h"
#include "rules/RulesSupport.h"
#include "scenes/MatchLayer.h"

using namespace ConnectedRules;

void ConnectedMatchTeamKickState::Enter(SoccerTeam* team) {
    MatchLayer* layer = team->layer;
    team->resetTimer();
    team->resumeTimer();
    team->moves = 0;
    layer->foulCheckArmed = true;
    layer->clearCollisions();
    RulesSupport::setVisible(layer->kickButton, false);
    if (layer->hud) layer->hud->setMoves(GameValues::MAX_MOVES_PER_PENAULTY);
}

void ConnectedMatchTeamKickState::Execute(SoccerTeam* team) {
    if (!team) return;
    MatchLayer* layer = team->layer;
    // A clearance laid at this rest is shot first (half a second later) and watched as part of the shot.
    const auto* connected = layerOf(team);
    // A spent shot is not enough: everything must also rest and no clearance may be waiting, or
    // the turn would pass in the middle of play.
    if (layer->isGameSleeping() && RulesSupport::shotSpent(team) &&
        !(connected && connected->clearancePending())) {
        ballTo<ConnectedMatchBallSleepingState>(layer->ball, field);
        teamTo<ConnectedMatchMyTeamSleepingState>(team, field,
                                                  ConnectedMatchMyTeamSleepingState::TURN_PASSED);
        // No TURN_ENDED: the remote team is moved here directly.
        SoccerTeam* other =
            layer->entityManager->getEntityById(SoccerTeam::playerToInt(team->opponentPlayer));
        // If the remote team already sleeps, only this team's formation is reset. Otherwise the
        // remote team is moved now, and pieces in the goal boxes are adjusted instead.
        if (isIn<ConnectedMatchTeamSleepingState>(other)) {
            resetFormation(team);
        } else {
            teamTo<ConnectedMatchTeamSleepingState>(other, field);
            layer->verifyAndAdjustButtonsInInnerArea();
        }
        team->moves = 0;
        sendTeamCode(team, PeerProtocol::CMD_FINISH_TURN);
    }
    updateTurnTime(team, static_cast<float>(GameValues::KICK_DURATION_MILLIS));
}

void ConnectedMatchTeamKickState::Exit(SoccerTeam* team) {
    team->resetTimer();
    // Cleared on the way out, because ConnectedMatchSelectKickPlayerState moves on as soon as it
    // sees a kicker; one left over would skip the next choice.
    team->resetKicker();
    RulesSupport::setVisible(team->layer->kickButton, true);
}

bool ConnectedMatchTeamKickState::OnMessage(SoccerTeam* team, const Telegram& telegram) {
    if (goalDuringShot(team, field, telegram)) return true;
    switch (telegram.type) {
        case Telegram::FAULT:
            teamTo<ConnectedMatchGKPreparingState>(team, field);
            return true;
        case Telegram::GOAL_KICK:
            // Taken without a change: the shot still ends through Execute.
            return true;
        default:
            return false;
    }
}
