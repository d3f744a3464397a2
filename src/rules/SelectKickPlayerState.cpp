#include "rules/SelectKickPlayerState.h"

#include "config/GameValues.h"
#include "engine/input/MenuItemImage.h"
#include "hud/MatchHudLayer.h"
#include "pieces/SoccerTeam.h"
#include "rules/RulesSupport.h"
#include "scenes/MatchLayer.h"

void SelectKickPlayerState::Enter(SoccerTeam* team) {
    team->resetTimer();
    team->resumeTimer();
    RulesSupport::setVisible(team->layer->kickButton, false);
}

void SelectKickPlayerState::Execute(SoccerTeam* team) {
    if (!team) return;
    if (team->kicker) {
        // A chosen kicker always goes ahead, even when the choice is first seen after the time ran out:
        // the piece was picked while this state was current, and only "no kicker" may end the turn.
        RulesSupport::waitAndTell(team, field, Telegram::KICKER_SELECTED);
    } else if (team->getTimer() >= GameValues::KICK_DURATION_MILLIS) {
        RulesSupport::waitAndTell(team, field, Telegram::TURN_ENDED);
    }
    updateTurnTime(team, static_cast<float>(GameValues::KICK_DURATION_MILLIS));
}

void SelectKickPlayerState::Exit(SoccerTeam* team) {
    team->pauseTimer();
}

bool SelectKickPlayerState::OnMessage(SoccerTeam*, const Telegram&) {
    return false;
}
