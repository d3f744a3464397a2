#include "rules/SecondPeriodState.h"

#include <memory>

#include "animations/SchedulerAnimation.h"
#include "config/GameValues.h"
#include "host/MessageHandler.h"
#include "host/PeerProtocol.h"
#include "hud/MatchHudLayer.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/SoccerTeam.h"
#include "rules/BallStoppedState.h"
#include "rules/RulesSupport.h"
#include "rules/TeamPlayingState.h"
#include "scenes/MatchLayer.h"

void SecondPeriodState::Enter(BaseLayer* layer) {
    auto* match = dynamic_cast<MatchLayer*>(layer);
    if (!match) return;

    periodSeconds = RulesSupport::periodSeconds(match);
    // A pause made during half-time holds, as one made before the kick-off does: the period starts with
    // its clock and the turn timers stopped, and the resume starts them.
    const bool held = match->isPausedByUser();
    if (!held) match->unPauseGame();
    if (match->animationScheduler) {
        // Half-time is over: its message, held behind a pause until now, is not shown any more.
        match->animationScheduler->pending[ANIMATION_HALF_TIME] = false;
        match->animationScheduler->scheduleAnimation(ANIMATION_SECOND_PERIOD);
    }
    if (match->hud) match->hud->setTime(periodSeconds);
    RulesSupport::restartPeriodClock(*this);
    if (held) clockPaused = true;

    if (!ball || !team1 || !team2) return;

    // The layer's machine is already in this state, so isFirstPeriod() is false from here on.
    team1->resetFormation(false);
    team2->resetFormation(false);
    ball->resetPosition();

    if (match->hud) {
        match->hud->setPeriod(2);
        match->hud->swapTeams();
    }
    match->moveStarted = false;
    for (int i = 0; i < GameValues::NUM_FIELD_PIECES; ++i) {
        for (SoccerTeam* team : {team1, team2}) {
            if (FieldPiece* piece = team->getButton(i)) piece->touchEnabled = true;
        }
    }

    if (!RulesSupport::isConnectedMatch(match)) {
        // The side that did not kick off the first period starts the second; the other keeps waiting.
        SoccerTeam* starter = team1->startedFirstPeriod ? team2 : team1;
        starter->getFSM()->ChangeState(std::make_unique<TeamPlayingState>(field));
        ball->getFSM()->ChangeState(std::make_unique<BallStoppedState>(field));
    } else {
        // The roles of the first period reverse: the device that is not the server kicks off.
        match->startConnectedSecondPeriod();
    }
    if (held) {
        team1->pauseTimer();
        team2->pauseTimer();
    }
}

void SecondPeriodState::Execute(BaseLayer* layer) {
    auto* match = dynamic_cast<MatchLayer*>(layer);
    if (!match || !RulesSupport::periodClockRunsOut(*this, match)) return;
    // In a connected match only the device whose own team plays gets here, and it tells the other one.
    if (RulesSupport::isConnectedMatch(match))
        MessageHandler::getInstance().sendMessageToAndroid(PeerProtocol::CMD_FINISH_GAME, "1");
    treatSecondPeriodEnded(match);
}

void SecondPeriodState::Exit(BaseLayer*) {}

bool SecondPeriodState::OnMessage(BaseLayer* layer, const Telegram& telegram) {
    if (telegram.type == Telegram::SECOND_PERIOD_ENDED) {
        treatSecondPeriodEnded(layer);
        return true;
    }
    return RulesSupport::pauseOrResumePeriodClock(*this, telegram);
}

void SecondPeriodState::treatSecondPeriodEnded(BaseLayer* layer) {
    auto* match = dynamic_cast<MatchLayer*>(layer);
    // The match ends once: a second end (the peer's message crossing our own) changes nothing.
    if (!match || match->matchEnded) return;
    if (match->hud) match->hud->setTime(0);
    match->pauseGame();
    match->matchEnded = true;
    if (match->animationScheduler) match->animationScheduler->scheduleAnimation(ANIMATION_END_OF_PERIOD);
    // The frame loop stops here for good: the final whistle and its banner are played now.
    match->unscheduleUpdate();
    match->playQueuedAnimationsIfHalted();
    match->unschedule("updateFSM");
    BaseLayer::onKeyBackClicked();
    // The machine stays in this state; nothing advances it any more.
    if (State<BaseLayer>* current = match->getFSM()->getCurrentState()) current->Exit(match);
}
