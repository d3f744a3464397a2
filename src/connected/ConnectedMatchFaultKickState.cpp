/*
 * Runs one team's foul kick from set-up to hand-over. Enter prepares the kicker, the clock and the
 * HUD, and Execute waits until the shot is spent and everything rests before announcing the end to
 * both the local objects and the peer. The team leaves through OnMessage, and Exit then undoes the
 * special line-up whichever message caused it.
 */
#include "connected/ConnectedTeamStates.h"

#include "config/GameValues.h"
#include "connected/ConnectedRules.h"
#include "engine/input/MenuItemImage.h"
#include "host/PeerProtocol.h"
#include "hud/MatchHudLayer.h"
#include "rules/RulesSupport.h"
#include "scenes/MatchLayer.h"

using namespace ConnectedRules;

void ConnectedMatchFaultKickState::Enter(SoccerTeam* team) {
    MatchLayer* layer = team->layer;
    team->resetTimer();
    team->resumeTimer();
    team->moves = 0;
    team->forceSleep();
    if (team->kicker) team->placeKickerForFault();
    RulesSupport::setVisible(layer->kickButton, false);
    // The stop that follows the foul kick is not judged for a clearance or goal kick.
    if (layer->ball) layer->ball->faultOccurred = true;
    if (layer->hud) layer->hud->setMoves(GameValues::MAX_MOVES_PER_PENAULTY);
}

void ConnectedMatchFaultKickState::Execute(SoccerTeam* team) {
    if (!team) return;
    MatchLayer* layer = team->layer;
    if (layer->isGameSleeping() && RulesSupport::shotSpent(team)) {
        team->moves = 0;
        layer->clearCollisions();
        // FAULT_KICK_ENDED goes first: a moving or stopped ball resets its position on it, whereas
        // TURN_ENDED sends that ball to its sleeping state.
        broadcast(team, Telegram::FAULT_KICK_ENDED);
        // This state hears the TURN_ENDED too and puts the team to sleep.
        broadcast(team, Telegram::TURN_ENDED);
        sendTeamCode(team, PeerProtocol::CMD_FINISH_FOUL);
    }
    updateTurnTime(team, static_cast<float>(GameValues::KICK_DURATION_MILLIS));
}

// Gives up the kicker and the foul line-up, and drops collected contacts so that they are not
// carried into the next turn.
void ConnectedMatchFaultKickState::Exit(SoccerTeam* team) {
    team->resetTimer();
    team->resetKicker();
    team->forceSleep();
    resetFormation(team);
    team->layer->clearCollisions();
    cancelTouchedPiece(team);
}

bool ConnectedMatchFaultKickState::OnMessage(SoccerTeam* team, const Telegram& telegram) {
    // A goal outcome is tried first; the cases below see only what that helper leaves unhandled.
    if (goalDuringShot(team, field, telegram)) return true;
    switch (telegram.type) {
        case Telegram::TURN_ENDED:
            team->moves = 0;
            team->forceSleep();
            teamTo<ConnectedMatchMyTeamSleepingState>(team, field,
                                                      ConnectedMatchMyTeamSleepingState::TURN_PASSED);
            return true;
        case Telegram::GOAL_KICK:
            team->moves = 0;
            team->layer->clearCollisions();
            // The team changes state before the two messages go out, so they find it already
            // asleep.
            teamTo<ConnectedMatchMyTeamSleepingState>(team, field,
                                                      ConnectedMatchMyTeamSleepingState::TURN_PASSED);
            dispatch(team, Telegram::FAULT_KICK_ENDED);
            dispatch(team, Telegram::TURN_ENDED);
            return true;
        default:
            return false;
    }
}
