#include "rules/BreakTimeState.h"

#include <memory>

#include "animations/SchedulerAnimation.h"
#include "engine/input/MenuItemImage.h"
#include "host/MessageHandler.h"
#include "pieces/SoccerTeam.h"
#include "rules/FirstPeriodState.h"
#include "rules/RulesSupport.h"
#include "rules/SecondPeriodState.h"
#include "rules/TeamWaitingState.h"
#include "scenes/MatchLayer.h"

namespace {
/// Seconds of the break after which the half-time message shows, and after which the second period starts.
constexpr int HALF_TIME_MESSAGE_SECONDS = 5;
constexpr int BREAK_SECONDS = 10;
}  // namespace

void BreakTimeState::Enter(BaseLayer* layer) {
    auto* match = dynamic_cast<MatchLayer*>(layer);
    if (!match) return;
    if (!team1) team1 = match->getTeam1();
    if (!team2) team2 = match->getTeam2();
    if (!ball) ball = match->getBall();

    match->breakSeconds = 0;
    match->schedule([match](float dt) { match->breakTime(dt); }, 1.0f, "breakTime");
    if (!RulesSupport::isConnectedMatch(match)) {
        RulesSupport::setVisible(match->kickButton, false);
        for (SoccerTeam* team : {team1, team2}) {
            if (team) team->getFSM()->ChangeState(std::make_unique<TeamWaitingState>(field));
        }
    } else {
        // Connected match: peer commands still pending from the first period are dropped, and both
        // teams wait through half-time.
        MessageHandler::getInstance().queue->clear();
        match->startConnectedHalfTime();
    }
    halfTimeAnimationPending = true;
}

void BreakTimeState::Execute(BaseLayer* layer) {
    // Compared with "at least" so that a break never sticks should the 1 s timer skip a count.
    if (layer->breakSeconds >= HALF_TIME_MESSAGE_SECONDS && halfTimeAnimationPending) {
        if (layer->animationScheduler) layer->animationScheduler->scheduleAnimation(ANIMATION_HALF_TIME);
        halfTimeAnimationPending = false;
    }
    if (layer->breakSeconds >= BREAK_SECONDS) {
        layer->unschedule("breakTime");
        if (layer->getFSM()->WasInState<FirstPeriodState>()) {
            auto secondPeriod = std::make_unique<SecondPeriodState>(field);
            secondPeriod->ConfigureState(ball, team1, team2);
            layer->getFSM()->ChangeState(std::move(secondPeriod));
        }
    }
}

void BreakTimeState::Exit(BaseLayer* layer) {
    layer->breakSeconds = 0;
}

bool BreakTimeState::OnMessage(BaseLayer*, const Telegram&) {
    return false;
}
