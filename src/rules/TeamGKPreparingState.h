#pragma once
// This team places its goalkeeper with the joystick before the opponent's shot or foul kick (10 s at most).
#include "rules/TeamState.h"

class SoccerTeam;

class TeamGKPreparingState : public TeamState {
  public:
    explicit TeamGKPreparingState(Field* field) : TeamState(field, "TeamGKPreparingState") {}

    /// Timer restarted, kick button hidden, HUD 0 moves; unless remote: confirm button and joystick shown;
    /// the overlay lighting the defended box shown.
    void Enter(SoccerTeam* team) override;
    /// When the time is up: waits and sends GOALKEEPER_READY to the opponent.
    void Execute(SoccerTeam* team) override;
    /// Timer reset; overlays, joystick and confirm button hidden.
    void Exit(SoccerTeam* team) override;
    /// GOALKEEPER_READY.
    bool OnMessage(SoccerTeam* team, const Telegram& telegram) override;
};
