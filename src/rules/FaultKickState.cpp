#include "rules/FaultKickState.h"

#include <memory>

#include "config/GameValues.h"
#include "engine/input/MenuItemImage.h"
#include "hud/MatchHudLayer.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/SoccerTeam.h"
#include "rules/RulesSupport.h"
#include "rules/TeamWaitingState.h"
#include "scenes/MatchLayer.h"

namespace {

/// The foul kick is over: moves 0, contacts cleared, the team waits.
void endFoulKick(SoccerTeam* team, Field* field) {
    team->moves = 0;
    team->layer->clearCollisions();
    team->getFSM()->ChangeState(std::make_unique<TeamWaitingState>(field));
}

/// The opponent hears FAULT_KICK_ENDED (its formation and the ball go back), then TURN_ENDED.
void tellFoulKickEnded(SoccerTeam* team) {
    team->dispatcher->DispatchMessage(team->player, team->opponentPlayer, Telegram::FAULT_KICK_ENDED);
    team->dispatcher->DispatchMessage(team->player, team->opponentPlayer, Telegram::TURN_ENDED);
}

}  // namespace

void FaultKickState::Enter(SoccerTeam* team) {
    MatchLayer* layer = team->layer;
    team->resetTimer();
    team->resumeTimer();
    team->moves = 0;
    team->forceSleep();
    if (team->kicker) team->placeKickerForFault();
    RulesSupport::setVisible(layer->kickButton, false);
    if (BallSprite* ball = layer->ball) {
        // Asleep (velocities, forces and sleep time cleared) on the centre spot until the kicker hits it.
        if (ball->body) ball->body->SetAwake(false);
        ball->resetPosition();
    }
    layer->hud->setMoves(GameValues::MAX_MOVES_PER_PENAULTY);
}

void FaultKickState::Execute(SoccerTeam* team) {
    if (!team) return;
    if (team->layer->isGameSleeping() && RulesSupport::shotSpent(team)) {
        endFoulKick(team, field);
        tellFoulKickEnded(team);
    }
    updateTurnTime(team, static_cast<float>(GameValues::KICK_DURATION_MILLIS));
}

void FaultKickState::Exit(SoccerTeam* team) {
    MatchLayer* layer = team->layer;
    team->resetTimer();
    team->resetKicker();
    team->resetFormation(layer->isFirstPeriod());
    layer->clearCollisions();
    if (FieldPiece* dragged = team->getButton(team->touchedPieceIndex)) dragged->cancelTouch();
}

bool FaultKickState::OnMessage(SoccerTeam* team, const Telegram& telegram) {
    if (telegram.type != Telegram::GOAL_KICK) return RulesSupport::goalDuringShot(team, field, telegram);
    endFoulKick(team, field);
    // The team that waited during the foul kick takes the goal kick. When it comes later in this
    // broadcast it is still waiting and takes the turn from the GOAL_KICK itself, with its goal-kick
    // placement; telling it now would make it play and then, on the same GOAL_KICK, wait again. When it
    // came earlier it already plays, and the two telegrams change nothing.
    SoccerTeam* opponent =
        team->dispatcher->getEntityManager()->getEntityById(SoccerTeam::playerToInt(team->opponentPlayer));
    if (!opponent->getFSM()->IsInState<TeamWaitingState>()) tellFoulKickEnded(team);
    return true;
}
