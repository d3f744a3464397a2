#pragma once
// The fouled team's free flick against the goalkeeper alone (the other pieces are off the field).
#include "rules/TeamState.h"

class SoccerTeam;

class FaultKickState : public TeamState {
  public:
    explicit FaultKickState(Field* field) : TeamState(field, "FaultKickState") {}

    /// Timer restarted, moves 0, team stopped, kicker on the foul-kick spot, kick button hidden, ball asleep
    /// on the centre spot, HUD 1 move.
    void Enter(SoccerTeam* team) override;
    /// At rest, once the flick or the time is used: FAULT_KICK_ENDED then TURN_ENDED to the opponent.
    void Execute(SoccerTeam* team) override;
    /// Timer reset, kicker reset, formation back, contacts cleared, a drag in progress is cancelled.
    void Exit(SoccerTeam* team) override;
    /// GOAL, OWN_GOAL, GOAL_KICK.
    bool OnMessage(SoccerTeam* team, const Telegram& telegram) override;
};
