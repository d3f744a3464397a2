#pragma once
// Base of the team states that run a turn clock: adds the feed of the HUD's turn-time bar.
#include <cstdint>
#include <string>

#include "framework/State.h"

class SoccerTeam;

class TeamState : public State<SoccerTeam> {
  public:
    TeamState(Field* field, std::string name);

    /// Share of the turn used: 0 before the timer starts (negative readings), 1 once timerMillis passes
    /// durationMillis, otherwise the quotient. Both in milliseconds.
    static float turnTimeFraction(int64_t timerMillis, float durationMillis);

    /// Shows the team's turn timer against durationMillis (milliseconds) on the HUD, on the side the team
    /// defends in the current period. Called at the end of every Execute of a timed team state.
    /// A template only so that this header needs neither the team, the match layer nor the HUD; it is
    /// always used with SoccerTeam, where team->layer is the match layer and layer->hud its match HUD
    /// (callers include both headers).
    template <typename Team = SoccerTeam>
    void updateTurnTime(Team* team, float durationMillis) const {
        auto* layer = team->layer;
        const auto side = team->getSide(layer->isFirstPeriod());
        layer->hud->setTurnTime(side, turnTimeFraction(team->getTimer(), durationMillis));
    }
};
