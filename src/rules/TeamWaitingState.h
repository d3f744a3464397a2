#pragma once
// The other team's turn: this team is dimmed and reacts to the opponent's and the ball's telegrams.
#include "framework/State.h"

class SoccerTeam;

class TeamWaitingState : public State<SoccerTeam> {
  public:
    explicit TeamWaitingState(Field* field) : State<SoccerTeam>(field, "TeamWaitingState") {}

    /// Moves 0; the team drawn translucent.
    void Enter(SoccerTeam* team) override;
    /// Nothing.
    void Execute(SoccerTeam* team) override;
    /// Opaque again; goalkeeper back to its start unless in half time.
    void Exit(SoccerTeam* team) override;
    /// TURN_ENDED, KICK, FAULT, GOALKEEPER_READY, GOAL, OWN_GOAL, GOAL_KICK, KICKER_SELECTED,
    /// FAULT_KICK_ENDED.
    bool OnMessage(SoccerTeam* team, const Telegram& telegram) override;
};
