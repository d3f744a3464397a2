/*
 * Follows the remote team while it acts on the peer device. Nothing is decided by time here: Enter
 * and Exit switch the look, and telegrams either hand the move to the local side, by way of
 * ConnectedMatchTeamWaitingState, or leave the remote team in this state.
 */
#include "connected/ConnectedTeamStates.h"

#include "connected/ConnectedRules.h"
#include "engine/input/MenuItemImage.h"
#include "rules/RulesSupport.h"
#include "scenes/MatchLayer.h"

using namespace ConnectedRules;

void ConnectedMatchTeamSleepingState::Enter(SoccerTeam* team) {
    RulesSupport::setVisible(team->layer->kickButton, false);
    team->moves = 0;
    team->setOpacity(RulesSupport::WAITING_TEAM_OPACITY);
}

void ConnectedMatchTeamSleepingState::Execute(SoccerTeam*) {}

void ConnectedMatchTeamSleepingState::Exit(SoccerTeam* team) {
    team->setOpacity(RulesSupport::PLAYING_TEAM_OPACITY);
}

bool ConnectedMatchTeamSleepingState::OnMessage(SoccerTeam* team, const Telegram& telegram) {
    switch (telegram.type) {
        case Telegram::TURN_ENDED:
            team->forceSleep();
            team->resetKicker();
            resetGoalKeeper(team);
            teamTo<ConnectedMatchTeamWaitingState>(team, field);
            return true;
        case Telegram::KICKER_SELECTED:
            teamTo<ConnectedMatchTeamWaitingState>(team, field);
            return true;
        case Telegram::KICK:
        case Telegram::GOAL_KICK:
            return true;
        case Telegram::FAULT:
            team->forceSleep();
            // Entered again so that the previous state is this one, which GOALKEEPER_READY looks
            // for once the remote goalkeeper is placed for the local team's foul kick.
            teamTo<ConnectedMatchTeamSleepingState>(team, field);
            return true;
        case Telegram::FAULT_FINISHED:
            team->resetKicker();
            resetFormation(team);
            resetGoalKeeper(team);
            teamTo<ConnectedMatchTeamWaitingState>(team, field);
            return true;
        case Telegram::GOALKEEPER_READY:
            // For a local shot the path is waiting, KICKER_SELECTED, then here, so the previous
            // state is the waiting one; after a foul by the remote team it is this one. In both
            // cases the local team now kicks.
            if (was<ConnectedMatchTeamSleepingState>(team) || was<ConnectedMatchTeamWaitingState>(team))
                teamTo<ConnectedMatchTeamWaitingState>(team, field);
            return true;
        case Telegram::GOAL:
            team->resetKicker();
            team->forceSleep();
            // The remote team scored, so the local team kicks off and this one waits.
            teamTo<ConnectedMatchTeamWaitingState>(team, field);
            resetFormation(team);
            return true;
        case Telegram::OWN_GOAL:
            team->moves = 0;
            team->resetKicker();
            team->forceSleep();
            resetFormation(team);
            return true;
        case Telegram::FAULT_KICK_ENDED:
            resetFormation(team);
            return true;
        default:
            return false;
    }
}
