#pragma once
// The player announced a shot and picks the shooting piece within 10 s; the pieces set the kicker when
// tapped.
#include "rules/TeamState.h"

class SoccerTeam;

class SelectKickPlayerState : public TeamState {
  public:
    explicit SelectKickPlayerState(Field* field) : TeamState(field, "SelectKickPlayerState") {}

    /// Timer restarted; kick button hidden.
    void Enter(SoccerTeam* team) override;
    /// A chosen kicker sends KICKER_SELECTED to the opponent; no kicker in time ends the turn.
    void Execute(SoccerTeam* team) override;
    /// Timer paused.
    void Exit(SoccerTeam* team) override;
    /// Handles nothing.
    bool OnMessage(SoccerTeam* team, const Telegram& telegram) override;
};
