#include "connected/ConnectedTeamStates.h"

#include "config/GameValues.h"
#include "connected/ConnectedMatchBallSleepingState.h"
#include "connected/ConnectedRules.h"
#include "engine/input/MenuItemImage.h"
#include "host/PeerProtocol.h"
#include "hud/MatchHudLayer.h"
#include "rules/RulesSupport.h"
#include "scenes/MatchLayer.h"

using namespace ConnectedRules;

void ConnectedMatchSelectKickPlayerState::Enter(SoccerTeam* team) {
    team->resetTimer();
    team->resumeTimer();
    RulesSupport::setVisible(team->layer->kickButton, false);
}

void ConnectedMatchSelectKickPlayerState::Execute(SoccerTeam* team) {
    if (!team) return;
    if (team->kicker) {
        // The tap already told the peer (211) and broadcast KICKER_SELECTED. A kicker chosen in this state
        // always goes ahead, even when the choice is first seen after the time ran out, as in the local
        // rules: the peer has already started preparing its goalkeeper.
        teamTo<ConnectedMatchMyTeamSleepingState>(team, field,
                                                  ConnectedMatchMyTeamSleepingState::WAITING_FOR_GOALKEEPER);
    } else if (team->getTimer() >= GameValues::KICK_DURATION_MILLIS) {
        // The turn passes as an ordinary one does: pieces in a goal box are moved out on both devices.
        team->layer->verifyAndAdjustButtonsInInnerArea();
        teamTo<ConnectedMatchMyTeamSleepingState>(team, field,
                                                  ConnectedMatchMyTeamSleepingState::TURN_PASSED);
        ballTo<ConnectedMatchBallSleepingState>(team->layer->ball, field);
        sendTeamCode(team, PeerProtocol::CMD_FINISH_TURN);
        dispatch(team, Telegram::TURN_ENDED);
    }
    updateTurnTime(team, static_cast<float>(GameValues::KICK_DURATION_MILLIS));
}

void ConnectedMatchSelectKickPlayerState::Exit(SoccerTeam* team) {
    team->pauseTimer();
}

bool ConnectedMatchSelectKickPlayerState::OnMessage(SoccerTeam*, const Telegram&) {
    return false;
}
