#pragma once
// What the pieces, the ball and the HUD ask about a team's turn. Each question names a moment of the
// turn, not a state class: the answers test the local match's states and, where the moment exists there
// too, the connected match's, so that the asking code serves both matches unchanged. A null team, or one
// without a machine, answers false everywhere.
//
// This header stands below the pieces (it names no state); Turns.cpp, which knows every state class,
// stands above both rule sets.
class SoccerTeam;

namespace Turns {

/// The team's ordinary turn (TeamPlayingState, ConnectedMatchMyTeamPlayingState).
bool isPlaying(const SoccerTeam* team);
/// The team's announced shot (TeamKickState, ConnectedMatchTeamKickState).
bool isKicking(const SoccerTeam* team);
/// The team picks the piece that shoots (SelectKickPlayerState, ConnectedMatchSelectKickPlayerState).
bool isSelectingKicker(const SoccerTeam* team);
/// The team's foul kick (FaultKickState, ConnectedMatchFaultKickState).
bool isFoulKicking(const SoccerTeam* team);
/// The team waits while the other plays (TeamWaitingState, ConnectedMatchTeamWaitingState).
bool isWaiting(const SoccerTeam* team);

/// The local team's ordinary turn in a match between two devices (ConnectedMatchMyTeamPlayingState).
bool isPlayingConnected(const SoccerTeam* team);
/// The local team's announced shot or foul kick in a match between two devices
/// (ConnectedMatchTeamKickState, ConnectedMatchFaultKickState).
bool isShootingConnected(const SoccerTeam* team);
/// The team's previous state placed its goalkeeper in a match between two devices
/// (ConnectedMatchGKPreparingState).
bool wasPreparingKeeperConnected(const SoccerTeam* team);

}  // namespace Turns
