#include "rules/FirstPeriodState.h"

#include <memory>

#include "animations/SchedulerAnimation.h"
#include "host/HostCodes.h"
#include "host/MessageHandler.h"
#include "host/PeerProtocol.h"
#include "hud/MatchHudLayer.h"
#include "pieces/SoccerTeam.h"
#include "rules/BreakTimeState.h"
#include "rules/RulesSupport.h"
#include "scenes/MatchLayer.h"

void FirstPeriodState::Enter(BaseLayer* layer) {
    auto* match = dynamic_cast<MatchLayer*>(layer);
    if (!match) return;
    if (!team1) team1 = match->getTeam1();
    if (!team2) team2 = match->getTeam2();
    if (!ball) ball = match->getBall();

    periodSeconds = RulesSupport::periodSeconds(match);
    if (match->animationScheduler) match->animationScheduler->scheduleAnimation(ANIMATION_FIRST_PERIOD);
    match->scheduleUpdate();
    match->schedule([match](float dt) { match->updateFSM(dt); }, "updateFSM");
    if (match->hud) match->hud->setTime(periodSeconds);
    // A pause made before the kick-off holds: the period starts with its clock and the turn timers
    // stopped, and the resume starts them.
    const bool held = match->isPausedByUser();
    for (SoccerTeam* team : {team1, team2}) {
        if (!team) continue;
        team->resetTimer();
        if (!held) team->resumeTimer();
    }
    if (!held) match->unPauseGame();
    RulesSupport::restartPeriodClock(*this);
    if (held) clockPaused = true;
    MessageHandler::getInstance().sendMessageToAndroid(HostCodes::Notice::PLAY_STARTED, "");
}

void FirstPeriodState::Execute(BaseLayer* layer) {
    auto* match = dynamic_cast<MatchLayer*>(layer);
    if (!match || !RulesSupport::periodClockRunsOut(*this, match)) return;
    // In a connected match only the device whose own team plays gets here, and it tells the other one.
    treatFirstPeriodEnded(match);
    if (RulesSupport::isConnectedMatch(match))
        MessageHandler::getInstance().sendMessageToAndroid(PeerProtocol::CMD_FINISH_PERIOD, "");
}

void FirstPeriodState::Exit(BaseLayer* layer) {
    layer->pauseGame();
    if (layer->animationScheduler) layer->animationScheduler->scheduleAnimation(ANIMATION_END_OF_PERIOD);
    // Reached during a goal's pause the frame loop is halted: the whistle sounds now all the same.
    layer->playQueuedAnimationsIfHalted();
}

bool FirstPeriodState::OnMessage(BaseLayer* layer, const Telegram& telegram) {
    if (telegram.type == Telegram::FIRST_PERIOD_ENDED) {
        treatFirstPeriodEnded(layer);
        return true;
    }
    return RulesSupport::pauseOrResumePeriodClock(*this, telegram);
}

void FirstPeriodState::treatFirstPeriodEnded(BaseLayer* layer) {
    auto* match = dynamic_cast<MatchLayer*>(layer);
    if (!match) return;
    if (match->hud) match->hud->setTime(0);
    auto breakTime = std::make_unique<BreakTimeState>(field);
    breakTime->ConfigureState(ball, team1, team2);
    match->getFSM()->ChangeState(std::move(breakTime));
}
