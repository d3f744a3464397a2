/*
 * Answers questions about a team's turn by testing its machine's state against the matching
 * classes of the local and the connected match. All but one look at the current state through
 * inAny; the last looks at the previous state. Nothing is stored, so an answer holds only until
 * the next state change.
 */
#include "rules/Turns.h"

#include "framework/StateMachine.h"
#include "pieces/SoccerTeam.h"
#include "rules/FaultKickState.h"
#include "rules/SelectKickPlayerState.h"
#include "rules/TeamKickState.h"
#include "rules/TeamPlayingState.h"
#include "rules/TeamWaitingState.h"
// The connected match's states: its state headers take this include's place when they exist.
#include "connected/ConnectedTeamStates.h"

namespace {

template <typename... States>
bool inAny(const SoccerTeam* team) {
    // The fold below stops at the first state that matches.
    if (!team || !team->stateMachine) return false;
    return (team->stateMachine->IsInState<States>() || ...);
}

}  // namespace

namespace Turns {

bool isPlaying(const SoccerTeam* team) {
    return inAny<TeamPlayingState, ConnectedMatchMyTeamPlayingState>(team);
}

bool isKicking(const SoccerTeam* team) {
    return inAny<TeamKickState, ConnectedMatchTeamKickState>(team);
}

bool isSelectingKicker(const SoccerTeam* team) {
    return inAny<SelectKickPlayerState, ConnectedMatchSelectKickPlayerState>(team);
}

bool isFoulKicking(const SoccerTeam* team) {
    return inAny<FaultKickState, ConnectedMatchFaultKickState>(team);
}

// Not the opposite of isPlaying: a team in TeamGKPreparingState answers false to both.
bool isWaiting(const SoccerTeam* team) {
    return inAny<TeamWaitingState, ConnectedMatchTeamWaitingState>(team);
}

// RulesSupport::periodMayEnd relies on this narrower test so that, of two connected devices, the
// one whose own team plays ends the period.
bool isPlayingConnected(const SoccerTeam* team) {
    return inAny<ConnectedMatchMyTeamPlayingState>(team);
}

bool isShootingConnected(const SoccerTeam* team) {
    return inAny<ConnectedMatchFaultKickState, ConnectedMatchTeamKickState>(team);
}

bool wasPreparingKeeperConnected(const SoccerTeam* team) {
    // Asks for the previous state, which inAny cannot do, hence its own null checks.
    return team && team->stateMachine && team->stateMachine->WasInState<ConnectedMatchGKPreparingState>();
}

}  // namespace Turns
