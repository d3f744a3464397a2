/*
 * Plays one announced shot for the shooting team, entered from waiting once the opposing
 * goalkeeper is ready. Enter gives a fresh move count and clock, Execute hands the turn over when
 * the shot is spent, and telegrams about fouls, goals and goal kicks can end it earlier.
 */
#include "rules/TeamKickState.h"

#include <memory>

#include "config/GameValues.h"
#include "engine/input/MenuItemImage.h"
#include "hud/MatchHudLayer.h"
#include "pieces/FieldPiece.h"
#include "pieces/SoccerTeam.h"
#include "rules/RulesSupport.h"
#include "rules/TeamGKPreparingState.h"
#include "rules/TeamWaitingState.h"
#include "scenes/MatchLayer.h"

void TeamKickState::Enter(SoccerTeam* team) {
    MatchLayer* layer = team->layer;
    layer->foulCheckArmed = true;
    layer->clearCollisions();
    RulesSupport::setVisible(layer->kickButton, false);
    layer->hud->setMoves(GameValues::MAX_MOVES_PER_PENAULTY);
    team->resetTimer();
    team->resumeTimer();
    team->moves = 0;
}

void TeamKickState::Execute(SoccerTeam* team) {
    if (!team) return;
    // Rest is required as well as a spent shot: a flick at 9.9 s whose ball still rolls at 10 s
    // may yet bring a goal telegram to this state.
    if (team->layer->isGameSleeping() && RulesSupport::shotSpent(team)) {
        RulesSupport::waitAndTell(team, field, Telegram::TURN_ENDED);
        team->moves = 0;
    }
    updateTurnTime(team, static_cast<float>(GameValues::KICK_DURATION_MILLIS));
}

void TeamKickState::Exit(SoccerTeam* team) {
    team->resetTimer();
    team->resetKicker();
    if (FieldPiece* dragged = team->getButton(team->touchedPieceIndex)) dragged->cancelTouch();
}

bool TeamKickState::OnMessage(SoccerTeam* team, const Telegram& telegram) {
    MatchLayer* layer = team->layer;
    auto* machine = team->getFSM();
    switch (telegram.type) {
        case Telegram::FAULT:
            // The shooting team committed the foul, so it now has to defend against the opponent's
            // kick.
            machine->ChangeState(std::make_unique<TeamGKPreparingState>(field));
            return true;
        case Telegram::GOAL_KICK:
            machine->ChangeState(std::make_unique<TeamWaitingState>(field));
            team->moves = 0;
            team->resetFormation(layer->isFirstPeriod());
            return true;
        default:
            return RulesSupport::goalDuringShot(team, field, telegram);
    }
}
