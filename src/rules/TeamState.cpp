/*
 * Turns a team's timer reading into a share from 0 to 1 and hands it to the HUD for the side the
 * team has in the current period.
 */
#include "rules/TeamState.h"

#include <utility>

#include "hud/MatchHudLayer.h"
#include "pieces/SoccerTeam.h"
#include "scenes/MatchLayer.h"

TeamState::TeamState(Field* field, std::string_view name) : State<SoccerTeam>(field, name) {}

float TeamState::turnTimeFraction(int64_t timerMillis, float durationMillis) {
    if (timerMillis < 0) return 0.0f;
    const float elapsed = static_cast<float>(timerMillis);
    // The division needs a duration above zero. Of 10000 ms, a reading of 2500 gives 0.25 and one
    // of 12000 is cut to 1.
    if (elapsed > durationMillis) return 1.0f;
    return elapsed / durationMillis;
}

void TeamState::updateTurnTime(SoccerTeam* team, float durationMillis) const {
    MatchLayer* layer = team->layer;
    const Field::Side side = team->getSide(layer->isFirstPeriod());
    layer->hud->setTurnTime(side, turnTimeFraction(team->getTimer(), durationMillis));
}
