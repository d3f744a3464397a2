#include "rules/FirstPeriodState.h"

#include <memory>

#include "animations/SchedulerAnimation.h"
#include "app/MessageHandler.h"
#include "engine/Clock.h"
#include "hud/MatchHudLayer.h"
#include "pieces/SoccerTeam.h"
#include "rules/BreakTimeState.h"
#include "rules/ConnectedStateNames.h"
#include "rules/RulesSupport.h"
#include "rules/TeamPlayingState.h"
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
    for (SoccerTeam* team : {team1, team2}) {
        if (!team) continue;
        team->resetTimer();
        team->resumeTimer();
    }
    match->unPauseGame();
    clockPaused = false;
    lastTick = engine::Clock::nowMicros();
    elapsedSeconds = 0;
    MessageHandler::getInstance().sendMessageToAndroid(10, "");
}

void FirstPeriodState::Execute(BaseLayer* layer) {
    auto* match = dynamic_cast<MatchLayer*>(layer);
    if (!match) return;
    const int mode = RulesSupport::gameMode(match);
    if (!RulesSupport::hasPeriodClock(mode) || clockPaused) return;

    const int remaining = RulesSupport::advancePeriodClock(*this);
    if (match->hud) match->hud->setTime(remaining);
    if (remaining > 0) return;

    // The period only ends between turns of play: a team plays and nothing moves. In a connected match
    // only the device whose own team plays ends it, and tells the other one.
    const bool connected = RulesSupport::isConnectedMatch(match);
    bool aTeamPlays = false;
    for (SoccerTeam* team : {team1, team2}) {
        if (!team) continue;
        auto* machine = team->getFSM();
        aTeamPlays = aTeamPlays || (connected ? machine->IsInState<ConnectedMatchMyTeamPlayingState>()
                                              : machine->IsInState<TeamPlayingState>());
    }
    if (!aTeamPlays || !match->isGameSleeping()) return;

    treatFirstPeriodEnded(match);
    if (connected) MessageHandler::getInstance().sendMessageToAndroid(340, "");
}

void FirstPeriodState::Exit(BaseLayer* layer) {
    layer->pauseGame();
    if (layer->animationScheduler) layer->animationScheduler->scheduleAnimation(ANIMATION_END_OF_PERIOD);
}

bool FirstPeriodState::OnMessage(BaseLayer* layer, const Telegram& telegram) {
    switch (telegram.type) {
        case Telegram::FIRST_PERIOD_ENDED:
            treatFirstPeriodEnded(layer);
            return true;
        case Telegram::GAME_PAUSED:
            clockPaused = true;
            return true;
        case Telegram::GAME_RESUMED:
            // The paused interval does not count.
            clockPaused = false;
            lastTick = engine::Clock::nowMicros();
            return true;
        default:
            return false;
    }
}

void FirstPeriodState::treatFirstPeriodEnded(BaseLayer* layer) {
    auto* match = dynamic_cast<MatchLayer*>(layer);
    if (!match) return;
    if (match->hud) match->hud->setTime(0);
    auto breakTime = std::make_unique<BreakTimeState>(field);
    breakTime->ConfigureState(ball, team1, team2);
    match->getFSM()->ChangeState(std::move(breakTime));
}
