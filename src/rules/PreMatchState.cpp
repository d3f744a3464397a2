/*
 * Holds a pass-and-play match until its layer's start delay has elapsed, then hands the stored
 * ball and teams to the first period.
 */
#include "rules/PreMatchState.h"

#include <memory>

#include "rules/FirstPeriodState.h"
#include "scenes/PassAndPlayLayer.h"

void PreMatchState::Enter(BaseLayer* layer) {
    passAndPlayLayer = dynamic_cast<PassAndPlayLayer*>(layer);
    // On another kind of layer nothing is scheduled and Execute returns early, so this state never
    // moves on by itself.
    if (!passAndPlayLayer) return;
    BaseLayer* owner = passAndPlayLayer;
    passAndPlayLayer->schedule([owner](float dt) { owner->updateFSM(dt); }, "updateFSM");
}

void PreMatchState::Execute(BaseLayer* layer) {
    if (!passAndPlayLayer || !layer->startDelayElapsed) return;
    auto firstPeriod = std::make_unique<FirstPeriodState>(field);
    firstPeriod->ConfigureState(ball, team1, team2);
    layer->getFSM()->ChangeState(std::move(firstPeriod));
}

void PreMatchState::Exit(BaseLayer* layer) {
    // The first period schedules it again in its Enter, right after this.
    if (passAndPlayLayer) layer->unschedule("updateFSM");
}

bool PreMatchState::OnMessage(BaseLayer*, const Telegram&) {
    return false;
}
