/*
 * Follows the remote team while the local team has the move, as the counterpart of
 * ConnectedMatchTeamSleepingState. Telegrams pass the move to the remote side or reset its pieces,
 * and the two states change places as the move goes back and forth. KICK and FAULT enter this
 * state again because GOALKEEPER_READY depends on the previous state.
 */
#include "connected/ConnectedTeamStates.h"

#include "connected/ConnectedRules.h"
#include "rules/BreakTimeState.h"
#include "rules/RulesSupport.h"
#include "scenes/MatchLayer.h"

using namespace ConnectedRules;

void ConnectedMatchTeamWaitingState::Enter(SoccerTeam* team) {
    team->moves = 0;
    team->setOpacity(RulesSupport::WAITING_TEAM_OPACITY);
}

void ConnectedMatchTeamWaitingState::Execute(SoccerTeam*) {}

void ConnectedMatchTeamWaitingState::Exit(SoccerTeam* team) {
    team->setOpacity(RulesSupport::PLAYING_TEAM_OPACITY);
    // The goalkeeper goes back to its place on the way out, except when the layer is in the break.
    if (!team->layer->getFSM()->IsInState<BreakTimeState>()) resetGoalKeeper(team);
}

bool ConnectedMatchTeamWaitingState::OnMessage(SoccerTeam* team, const Telegram& telegram) {
    switch (telegram.type) {
        case Telegram::TURN_ENDED:
            team->forceSleep();
            team->moves = 0;
            teamTo<ConnectedMatchTeamSleepingState>(team, field);
            return true;
        case Telegram::KICK:
            // Entered again, so that the previous state records what came before the shot.
            teamTo<ConnectedMatchTeamWaitingState>(team, field);
            return true;
        case Telegram::FAULT:
            team->forceSleep();
            teamTo<ConnectedMatchTeamWaitingState>(team, field);
            return true;
        case Telegram::GOALKEEPER_READY:
            // After a foul by the local team the previous state is this one; after the remote side
            // chose a kicker it is the sleeping one. Either way the remote team now kicks.
            if (was<ConnectedMatchTeamWaitingState>(team) || was<ConnectedMatchTeamSleepingState>(team))
                teamTo<ConnectedMatchTeamSleepingState>(team, field);
            return true;
        case Telegram::GOAL:
            team->moves = 0;
            team->forceSleep();
            resetFormation(team);
            // The remote team conceded, so it kicks off.
            teamTo<ConnectedMatchTeamSleepingState>(team, field);
            return true;
        case Telegram::OWN_GOAL:
            // The local team put the ball into its own goal: this team scores.
            score(team);
            team->forceSleep();
            resetFormation(team);
            return true;
        case Telegram::GOAL_KICK:
            // The remote team takes the goal kick on its device.
            team->forceSleep();
            team->moves = 0;
            resetFormation(team);
            // Set after resetFormation, so that the reset does not undo it. The flag is true when
            // the remote team has the left side in the current period.
            team->setGoalKickPosition(team->getSide(team->layer->isFirstPeriod()) == Field::LEFT);
            teamTo<ConnectedMatchTeamSleepingState>(team, field);
            return true;
        case Telegram::KICKER_SELECTED:
            // The local team has its kicker; the remote side acts next, placing its goalkeeper.
            teamTo<ConnectedMatchTeamSleepingState>(team, field);
            return true;
        case Telegram::FAULT_KICK_ENDED:
            team->forceSleep();
            resetFormation(team);
            return true;
        default:
            return false;
    }
}
