#pragma once
// Base of the team states that run a turn clock: adds the feed of the HUD's turn-time bar.
#include <cstdint>
#include <string>

#include "framework/State.h"

class SoccerTeam;

class TeamState : public State<SoccerTeam> {
  public:
    TeamState(Field* field, std::string_view name);

    /// Share of the turn used: 0 before the timer starts (negative readings), 1 once timerMillis passes
    /// durationMillis, otherwise the quotient. Both in milliseconds.
    static float turnTimeFraction(int64_t timerMillis, float durationMillis);

    /// Shows the team's turn timer against durationMillis (milliseconds) on its match layer's HUD, on the
    /// side the team defends in the current period. Called at the end of every Execute of a timed team
    /// state.
    void updateTurnTime(SoccerTeam* team, float durationMillis) const;
};
