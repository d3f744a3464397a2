/*
 * Keeps a team passive until a telegram gives it something to do; Execute has no part in it, so
 * every way out of this state that it starts itself lies in OnMessage. Most telegrams lead
 * straight to a new state, but GOALKEEPER_READY depends on the state before this one, so the
 * machine's history is part of the logic. Enter and Exit dim and restore the team around the wait.
 */
#include "rules/TeamWaitingState.h"

#include <memory>

#include "pieces/BallSprite.h"
#include "pieces/SoccerTeam.h"
#include "rules/BreakTimeState.h"
#include "rules/FaultKickState.h"
#include "rules/RulesSupport.h"
#include "rules/SelectKickPlayerState.h"
#include "rules/TeamGKPreparingState.h"
#include "rules/TeamKickState.h"
#include "rules/TeamPlayingState.h"
#include "scenes/MatchLayer.h"

void TeamWaitingState::Enter(SoccerTeam* team) {
    team->moves = 0;
    team->setOpacity(RulesSupport::WAITING_TEAM_OPACITY);
}

void TeamWaitingState::Execute(SoccerTeam*) {}

void TeamWaitingState::Exit(SoccerTeam* team) {
    team->setOpacity(RulesSupport::PLAYING_TEAM_OPACITY);
    MatchLayer* layer = team->layer;
    // The layer's machine is asked, not the team's: half-time is a state of the match flow, and
    // during it the goalkeeper is left where it is.
    if (!layer->getFSM()->IsInState<BreakTimeState>()) team->resetGoalKeeper(layer->isFirstPeriod());
}

bool TeamWaitingState::OnMessage(SoccerTeam* team, const Telegram& telegram) {
    MatchLayer* layer = team->layer;
    auto* machine = team->getFSM();
    switch (telegram.type) {
        case Telegram::TURN_ENDED:
            machine->ChangeState(std::make_unique<TeamPlayingState>(field));
            return true;
        case Telegram::KICK:
        case Telegram::FAULT:
            // Entering waiting again records whether this team was fouled (previous state waiting) or
            // is the shooter (previous state selecting its kicker) when GOALKEEPER_READY arrives.
            machine->ChangeState(std::make_unique<TeamWaitingState>(field));
            return true;
        case Telegram::GOALKEEPER_READY:
            // A fouled team waited twice in a row and takes the foul kick; a team that had just
            // chosen its kicker takes the announced shot. With another previous state the telegram
            // is consumed without a change.
            if (machine->WasInState<TeamWaitingState>()) {
                machine->ChangeState(std::make_unique<FaultKickState>(field));
            } else if (machine->WasInState<SelectKickPlayerState>()) {
                machine->ChangeState(std::make_unique<TeamKickState>(field));
            }
            return true;
        case Telegram::GOAL:
            team->moves = 0;
            machine->ChangeState(std::make_unique<TeamPlayingState>(field));
            // Placed after the state change, so the formation has the last word over positions
            // that entering the playing state may alter.
            team->resetFormation(layer->isFirstPeriod());
            return true;
        case Telegram::OWN_GOAL:
            // The other side put the ball in its own goal, so this team scores but stays waiting.
            team->goalScore(layer->isFirstPeriod());
            team->resetFormation(layer->isFirstPeriod());
            return true;
        case Telegram::GOAL_KICK:
            team->moves = 0;
            machine->ChangeState(std::make_unique<TeamPlayingState>(field));
            team->resetFormation(layer->isFirstPeriod());
            // True when this team's side in the current period is the left one, so the answer
            // flips after half-time.
            team->setGoalKickPosition(team->getSide(layer->isFirstPeriod()) == Field::LEFT);
            return true;
        case Telegram::KICKER_SELECTED:
            machine->ChangeState(std::make_unique<TeamGKPreparingState>(field));
            return true;
        case Telegram::FAULT_KICK_ENDED:
            team->resetFormation(layer->isFirstPeriod());
            if (layer->ball) layer->ball->resetPosition();
            return true;
        default:
            return false;
    }
}
