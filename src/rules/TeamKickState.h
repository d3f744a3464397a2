#pragma once
// The announced shot at goal: one flick within 10 s against the placed goalkeeper.
#include "rules/TeamState.h"

class SoccerTeam;

class TeamKickState : public TeamState {
  public:
    explicit TeamKickState(Field* field) : TeamState(field, "TeamKickState") {}

    /// Foul check armed, contacts cleared, kick button hidden, HUD 1 move, timer restarted, moves 0.
    void Enter(SoccerTeam* team) override;
    /// At rest, once the flick or the time is used, ends the turn; updates the turn-time bar.
    void Execute(SoccerTeam* team) override;
    /// Timer reset, kicker reset, a drag in progress is cancelled.
    void Exit(SoccerTeam* team) override;
    /// FAULT, GOAL, OWN_GOAL, GOAL_KICK.
    bool OnMessage(SoccerTeam* team, const Telegram& telegram) override;
};
