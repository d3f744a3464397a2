#pragma once
// The connected-match team states (a match between two devices), declared here so that the shared piece
// and ball rules can test for them with IsInState and WasInState. Their behaviour arrives with the
// connected match; until then they stay abstract and no machine can enter them.
#include "framework/State.h"
#include "rules/TeamState.h"

class SoccerTeam;

/// The local team's ordinary turn.
class ConnectedMatchMyTeamPlayingState : public TeamState {
  public:
    explicit ConnectedMatchMyTeamPlayingState(Field* field)
        : TeamState(field, "ConnectedMatchMyTeamPlayingState") {}
};

/// The local team's announced shot.
class ConnectedMatchTeamKickState : public TeamState {
  public:
    explicit ConnectedMatchTeamKickState(Field* field) : TeamState(field, "ConnectedMatchTeamKickState") {}
};

/// The local team picks its kicker.
class ConnectedMatchSelectKickPlayerState : public TeamState {
  public:
    explicit ConnectedMatchSelectKickPlayerState(Field* field)
        : TeamState(field, "ConnectedMatchSelectKickPlayerState") {}
};

/// The local team's foul kick.
class ConnectedMatchFaultKickState : public TeamState {
  public:
    explicit ConnectedMatchFaultKickState(Field* field) : TeamState(field, "ConnectedMatchFaultKickState") {}
};

/// A team waiting while the other plays.
class ConnectedMatchTeamWaitingState : public State<SoccerTeam> {
  public:
    explicit ConnectedMatchTeamWaitingState(Field* field)
        : State<SoccerTeam>(field, "ConnectedMatchTeamWaitingState") {}
};

/// The local team places its goalkeeper.
class ConnectedMatchGKPreparingState : public TeamState {
  public:
    explicit ConnectedMatchGKPreparingState(Field* field)
        : TeamState(field, "ConnectedMatchGKPreparingState") {}
};
