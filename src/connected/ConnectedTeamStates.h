#pragma once
// The connected-match team states (a match between two devices), declared and defined with the connected
// match. The shared rules ask about them only through the turn questions (rules/Turns.h), which
// rules/Turns.cpp answers from here; the floating menu's tap rule (rules/FloatingMenu.cpp) reads them too.
#include <cstdint>

#include "framework/State.h"
#include "rules/TeamState.h"

class SoccerTeam;

/// The local team's ordinary turn: three flicks in 30 s; its end, once the last move's positions went out, is
/// sent to the peer (320).
class ConnectedMatchMyTeamPlayingState : public TeamState {
  public:
    explicit ConnectedMatchMyTeamPlayingState(Field* field)
        : TeamState(field, "ConnectedMatchMyTeamPlayingState") {}

    void Enter(SoccerTeam* team) override;
    void Execute(SoccerTeam* team) override;
    void Exit(SoccerTeam* team) override;
    bool OnMessage(SoccerTeam* team, const Telegram& telegram) override;
};

/// The local team while the other device acts: dimmed, it shows the opponent's turn bar and waits for the
/// telegram that gives the move back (turn ended, foul finished, goal, goalkeeper ready, kicker chosen).
class ConnectedMatchMyTeamSleepingState : public TeamState {
  public:
    /// Why the local team sleeps; changes only the length of the opponent's turn bar.
    enum Reason : int32_t {
        TURN_PASSED = 0,             ///< the opponent has an ordinary turn (30 s)
        WAITING_FOR_GOALKEEPER = 2,  ///< this team kicks once the opponent's goalkeeper is placed (10 s)
        WAITING_FOR_KICK = 3,        ///< this team's goalkeeper is placed; the opponent kicks (10 s)
    };

    ConnectedMatchMyTeamSleepingState(Field* field, Reason reason)
        : TeamState(field, "ConnectedMatchMyTeamSleepingState"), reason(reason) {}

    void Enter(SoccerTeam* team) override;
    void Execute(SoccerTeam* team) override;
    void Exit(SoccerTeam* team) override;
    bool OnMessage(SoccerTeam* team, const Telegram& telegram) override;

    const Reason reason;
    SoccerTeam* opponent = nullptr;  ///< the layer's other team, found in Enter; not owned
};

/// The local team picks its kicker after announcing a shot; no kicker within the kick time passes the turn
/// (320).
class ConnectedMatchSelectKickPlayerState : public TeamState {
  public:
    explicit ConnectedMatchSelectKickPlayerState(Field* field)
        : TeamState(field, "ConnectedMatchSelectKickPlayerState") {}

    void Enter(SoccerTeam* team) override;
    void Execute(SoccerTeam* team) override;
    void Exit(SoccerTeam* team) override;
    bool OnMessage(SoccerTeam* team, const Telegram& telegram) override;
};

/// The local team's announced shot: one flick against the placed goalkeeper; its end is sent to the peer
/// (320).
class ConnectedMatchTeamKickState : public TeamState {
  public:
    explicit ConnectedMatchTeamKickState(Field* field) : TeamState(field, "ConnectedMatchTeamKickState") {}

    void Enter(SoccerTeam* team) override;
    void Execute(SoccerTeam* team) override;
    void Exit(SoccerTeam* team) override;
    bool OnMessage(SoccerTeam* team, const Telegram& telegram) override;
};

/// The local team's foul kick: one flick from the foul spot; its end is sent to the peer (311).
class ConnectedMatchFaultKickState : public TeamState {
  public:
    explicit ConnectedMatchFaultKickState(Field* field) : TeamState(field, "ConnectedMatchFaultKickState") {}

    void Enter(SoccerTeam* team) override;
    void Execute(SoccerTeam* team) override;
    void Exit(SoccerTeam* team) override;
    bool OnMessage(SoccerTeam* team, const Telegram& telegram) override;
};

/// The local team places its goalkeeper with the joystick before the other side's shot or foul kick; when the
/// kick time runs out the position is sent as it stands (220).
class ConnectedMatchGKPreparingState : public TeamState {
  public:
    explicit ConnectedMatchGKPreparingState(Field* field)
        : TeamState(field, "ConnectedMatchGKPreparingState") {}

    void Enter(SoccerTeam* team) override;
    void Execute(SoccerTeam* team) override;
    void Exit(SoccerTeam* team) override;
    bool OnMessage(SoccerTeam* team, const Telegram& telegram) override;
};

/// The remote team while the local team acts: dimmed, it only follows telegrams.
class ConnectedMatchTeamWaitingState : public State<SoccerTeam> {
  public:
    explicit ConnectedMatchTeamWaitingState(Field* field)
        : State<SoccerTeam>(field, "ConnectedMatchTeamWaitingState") {}

    void Enter(SoccerTeam* team) override;
    void Execute(SoccerTeam* team) override;
    void Exit(SoccerTeam* team) override;
    bool OnMessage(SoccerTeam* team, const Telegram& telegram) override;
};

/// The remote team while it acts on the peer device: dimmed, this device only replays what it does.
class ConnectedMatchTeamSleepingState : public State<SoccerTeam> {
  public:
    explicit ConnectedMatchTeamSleepingState(Field* field)
        : State<SoccerTeam>(field, "ConnectedMatchTeamSleepingState") {}

    void Enter(SoccerTeam* team) override;
    void Execute(SoccerTeam* team) override;
    void Exit(SoccerTeam* team) override;
    bool OnMessage(SoccerTeam* team, const Telegram& telegram) override;
};
