/*
 * Holds this device's team while the other side acts. Enter dims the team, finds the opponent and
 * restarts that side's timer, which Execute then shows against the length that fits the reason for
 * waiting. Execute changes no state; telegrams do, giving the turn back, entering this state again
 * or sending the team to place its goalkeeper. The state the team came from decides what a ready
 * goalkeeper leads to.
 */
#include "connected/ConnectedTeamStates.h"

#include "config/GameValues.h"
#include "connected/ConnectedRules.h"
#include "engine/input/MenuItemImage.h"
#include "hud/MatchHudLayer.h"
#include "rules/RulesSupport.h"
#include "scenes/MatchLayer.h"

using namespace ConnectedRules;

void ConnectedMatchMyTeamSleepingState::Enter(SoccerTeam* team) {
    MatchLayer* layer = team->layer;
    RulesSupport::setVisible(layer->kickButton, false);
    if (layer->hud) layer->hud->setMoves(0);
    team->setOpacity(RulesSupport::WAITING_TEAM_OPACITY);
    // The opponent is the layer's other team, told apart by its player. Without a team1 it stays
    // null, and Execute then does nothing.
    opponent = (layer->team1 && layer->team1->player == team->player) ? layer->team2 : layer->team1;
    if (opponent) {
        opponent->resetTimer();
        opponent->resumeTimer();
    }
}

void ConnectedMatchMyTeamSleepingState::Execute(SoccerTeam*) {
    if (!opponent) return;
    // The HUD shows the opponent's time, against a kick's length while a shot or foul kick is on.
    const int64_t duration = (reason == WAITING_FOR_GOALKEEPER || reason == WAITING_FOR_KICK)
                                 ? GameValues::KICK_DURATION_MILLIS
                                 : GameValues::TURN_DURATION_MILLIS;
    updateTurnTime(opponent, static_cast<float>(duration));
}

void ConnectedMatchMyTeamSleepingState::Exit(SoccerTeam* team) {
    team->setOpacity(RulesSupport::PLAYING_TEAM_OPACITY);
}

bool ConnectedMatchMyTeamSleepingState::OnMessage(SoccerTeam* team, const Telegram& telegram) {
    switch (telegram.type) {
        case Telegram::TURN_ENDED:
            team->forceSleep();
            resetGoalKeeper(team);
            teamTo<ConnectedMatchMyTeamPlayingState>(team, field);
            return true;
        case Telegram::KICK:
        case Telegram::GOAL_KICK:
            return true;
        case Telegram::FAULT:
            team->forceSleep();
            // A fresh state of the same type makes the previous state this type too. That is how
            // GOALKEEPER_READY tells a foul from an announced shot, which comes here from
            // ConnectedMatchSelectKickPlayerState.
            teamTo<ConnectedMatchMyTeamSleepingState>(team, field, WAITING_FOR_GOALKEEPER);
            return true;
        case Telegram::FAULT_FINISHED:
            resetGoalKeeper(team);
            resetFormation(team);
            teamTo<ConnectedMatchMyTeamPlayingState>(team, field);
            return true;
        case Telegram::GOALKEEPER_READY:
            if (was<ConnectedMatchMyTeamSleepingState>(team)) {
                // This team was fouled: its foul kick from the centre spot.
                stopBall(team->layer->ball);
                if (team->layer->ball) team->layer->ball->resetPosition();
                teamTo<ConnectedMatchFaultKickState>(team, field);
            } else if (was<ConnectedMatchSelectKickPlayerState>(team)) {
                teamTo<ConnectedMatchTeamKickState>(team, field);
            }
            // With any other previous state the telegram is used up without a change.
            return true;
        case Telegram::GOAL:
            // The team that conceded kicks off.
            team->moves = 0;
            team->forceSleep();
            resetFormation(team);
            teamTo<ConnectedMatchMyTeamPlayingState>(team, field);
            return true;
        case Telegram::OWN_GOAL:
            // The side that put the ball into its own goal keeps the turn, so this team goes on
            // waiting.
            team->forceSleep();
            resetFormation(team);
            return true;
        case Telegram::FAULT_KICK_ENDED:
            resetFormation(team);
            return true;
        case Telegram::KICKER_SELECTED:
            // The opponent has its kicker, so this team places its goalkeeper before the shot.
            teamTo<ConnectedMatchGKPreparingState>(team, field);
            return true;
        default:
            return false;
    }
}
