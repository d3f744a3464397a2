#include "connected/ConnectedTeamStates.h"

#include "config/GameValues.h"
#include "connected/ConnectedMatchBallSleepingState.h"
#include "connected/ConnectedMatchLayer.h"
#include "connected/ConnectedRules.h"
#include "engine/input/MenuItemImage.h"
#include "host/PeerProtocol.h"
#include "hud/MatchHudLayer.h"
#include "rules/RulesSupport.h"

using namespace ConnectedRules;

void ConnectedMatchMyTeamPlayingState::Enter(SoccerTeam* team) {
    MatchLayer* layer = team->layer;
    team->resetTimer();
    team->resumeTimer();
    team->moves = 0;
    // Contacts recorded before this turn are dropped, so that they do not count towards a foul in
    // its first move.
    layer->clearCollisions();
    layer->foulCheckArmed = true;
    if (layer->hud) layer->hud->setMoves(GameValues::MAX_MOVES_PER_TURN - team->moves);
    if (!layer->paused) RulesSupport::setVisible(layer->kickButton, true);
    if (ConnectedMatchLayer* connected = layerOf(team)) {
        connected->goalKickPending = false;
        connected->goalPending = false;
        connected->ownGoalPending = false;
    }
}

void ConnectedMatchMyTeamPlayingState::Execute(SoccerTeam* team) {
    if (!team) return;
    ConnectedMatchLayer* layer = layerOf(team);
    if (!layer) return;
    if (layer->isGameSleeping()) {
        const bool turnGoesOn = team->moves < GameValues::MAX_MOVES_PER_TURN &&
                                team->getTimer() < GameValues::TURN_DURATION_MILLIS;
        if (turnGoesOn || layer->goalKickPending || layer->ownGoalPending || layer->clearancePending()) {
            // The turn goes on, or a goal kick, an own goal or the goalkeeper's clearance is still being
            // given: a clearance laid at this rest is shot half a second later, and only on this device.
        } else if (layer->moveStarted) {
            // The last move's positions leave first (this frame's loop); the turn ends a frame later.
        } else {
            // Pieces left in a goal box are moved out only now, after the positions went: the peer, which
            // holds the same positions, moves them out the same way when the 320 arrives.
            layer->verifyAndAdjustButtonsInInnerArea();
            teamTo<ConnectedMatchMyTeamSleepingState>(team, field,
                                                      ConnectedMatchMyTeamSleepingState::TURN_PASSED);
            ballTo<ConnectedMatchBallSleepingState>(layer->ball, field);
            sendTeamCode(team, PeerProtocol::CMD_FINISH_TURN);
            dispatch(team, Telegram::TURN_ENDED);
            team->moves = 0;
        }
    }
    layer->kickAllowed = layer->isGameSleeping() && !layer->clearancePending();
    updateTurnTime(team, static_cast<float>(GameValues::TURN_DURATION_MILLIS));
}

void ConnectedMatchMyTeamPlayingState::Exit(SoccerTeam* team) {
    team->resetTimer();
    RulesSupport::setVisible(team->layer->kickButton, false);
    cancelTouchedPiece(team);
}

bool ConnectedMatchMyTeamPlayingState::OnMessage(SoccerTeam* team, const Telegram& telegram) {
    MatchLayer* layer = team->layer;
    switch (telegram.type) {
        case Telegram::KICK:
            // A shot can only be announced while everything rests.
            if (layer->kickAllowed) teamTo<ConnectedMatchSelectKickPlayerState>(team, field);
            return true;
        // This team committed the foul, so it prepares its goalkeeper for the other team's kick.
        case Telegram::FAULT:
            team->moves = 0;
            team->forceSleep();
            teamTo<ConnectedMatchGKPreparingState>(team, field);
            return true;
        case Telegram::OWN_GOAL:
            // The team keeps its turn, with fresh moves and its timer still running.
            team->moves = 0;
            team->forceSleep();
            resetFormation(team);
            if (layer->hud) layer->hud->setMoves(GameValues::MAX_MOVES_PER_TURN);
            return true;
        // No TURN_ENDED is sent: a waiting remote team answers GOAL_KICK by going to sleep itself,
        // and a TURN_ENDED after that would send it back to waiting.
        case Telegram::GOAL_KICK:
            team->moves = 0;
            teamTo<ConnectedMatchMyTeamSleepingState>(team, field,
                                                      ConnectedMatchMyTeamSleepingState::TURN_PASSED);
            ballTo<ConnectedMatchBallSleepingState>(layer->ball, field);
            resetFormation(team);
            sendTeamCode(team, PeerProtocol::CMD_FINISH_TURN);
            return true;
        default:
            return false;
    }
}
