/*
 * Runs an ordinary turn and picks the state that follows it. Each frame Execute checks whether the
 * turn is over and notes whether the game rests; the KICK telegram relies on that note. A finished
 * turn and a goal kick lead to waiting, an announced shot to choosing the kicker, and a foul to
 * placing the goalkeeper.
 */
#include "rules/TeamPlayingState.h"

#include <memory>

#include "config/GameValues.h"
#include "engine/input/MenuItemImage.h"
#include "hud/MatchHudLayer.h"
#include "pieces/FieldPiece.h"
#include "pieces/SoccerTeam.h"
#include "rules/RulesSupport.h"
#include "rules/SelectKickPlayerState.h"
#include "rules/TeamGKPreparingState.h"
#include "rules/TeamWaitingState.h"
#include "scenes/MatchLayer.h"

void TeamPlayingState::Enter(SoccerTeam* team) {
    MatchLayer* layer = team->layer;
    team->resetTimer();
    team->resumeTimer();
    team->moves = 0;
    layer->verifyAndAdjustButtonsInInnerArea();
    layer->clearCollisions();
    layer->foulCheckArmed = true;
    layer->hud->setMoves(GameValues::MAX_MOVES_PER_TURN - team->moves);
    if (!layer->paused) RulesSupport::setVisible(layer->kickButton, true);
}

void TeamPlayingState::Execute(SoccerTeam* team) {
    if (!team) return;
    MatchLayer* layer = team->layer;
    // The turn never ends while a body still moves, even once its time is up.
    if (layer->isGameSleeping() && (team->moves >= GameValues::MAX_MOVES_PER_TURN ||
                                    team->getTimer() >= GameValues::TURN_DURATION_MILLIS)) {
        // With three moves allowed, a third flick at 12 s does not end the turn at once; the
        // hand-over comes in the first frame that finds the game asleep.
        RulesSupport::waitAndTell(team, field, Telegram::TURN_ENDED);
        team->moves = 0;
    }
    // KICK reads this stored value, not the live one, so its answer is as old as the last Execute.
    layer->kickAllowed = layer->isGameSleeping();
    updateTurnTime(team, static_cast<float>(GameValues::TURN_DURATION_MILLIS));
}

void TeamPlayingState::Exit(SoccerTeam* team) {
    team->resetTimer();
    // Otherwise a drag begun in this turn could carry on after it.
    if (FieldPiece* dragged = team->getButton(team->touchedPieceIndex)) dragged->cancelTouch();
}

bool TeamPlayingState::OnMessage(SoccerTeam* team, const Telegram& telegram) {
    MatchLayer* layer = team->layer;
    switch (telegram.type) {
        case Telegram::KICK:
            // A shot can only be announced while everything rests.
            if (layer->kickAllowed)
                team->getFSM()->ChangeState(std::make_unique<SelectKickPlayerState>(field));
            // Reported as handled even when refused: a shot announced while something moves is
            // dropped, not kept for later.
            return true;
        case Telegram::FAULT:
            team->getFSM()->ChangeState(std::make_unique<TeamGKPreparingState>(field));
            // Needed here because entering the goalkeeper state sets the HUD to 0 but leaves the
            // team's own count alone.
            team->moves = 0;
            return true;
        case Telegram::OWN_GOAL:
            // The team keeps its turn, with fresh moves and its timer still running.
            team->moves = 0;
            team->resetFormation(layer->isFirstPeriod());
            // Without a state change Enter does not run, so the HUD count has to be restored here.
            layer->hud->setMoves(GameValues::MAX_MOVES_PER_TURN);
            return true;
        case Telegram::GOAL_KICK:
            team->getFSM()->ChangeState(std::make_unique<TeamWaitingState>(field));
            team->resetFormation(layer->isFirstPeriod());
            return true;
        default:
            // GOAL ends up here too: this state does not act on a goal scored in an ordinary turn.
            return false;
    }
}
