#pragma once
// An ordinary turn: up to three flicks in 30 s; the turn ends once they are used and everything rests.
#include "rules/TeamState.h"

class SoccerTeam;

class TeamPlayingState : public TeamState {
  public:
    explicit TeamPlayingState(Field* field) : TeamState(field, "TeamPlayingState") {}

    /// Timer restarted, moves 0, pieces pushed out of the boxes, contacts cleared, foul check armed, HUD 3
    /// moves, kick button shown unless paused.
    void Enter(SoccerTeam* team) override;
    /// Ends the turn at rest when moves or time are used up; refreshes kickAllowed; updates the turn-time
    /// bar.
    void Execute(SoccerTeam* team) override;
    /// Timer reset; a drag in progress is cancelled.
    void Exit(SoccerTeam* team) override;
    /// KICK (when kick is allowed), FAULT, OWN_GOAL, GOAL_KICK.
    bool OnMessage(SoccerTeam* team, const Telegram& telegram) override;
};
