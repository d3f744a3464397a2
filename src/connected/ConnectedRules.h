#pragma once
// Steps the connected team and ball states share: finding the connected layer, testing a machine's exact
// state, stopping the ball, changing the ball's machine and sending a team's "%d" message to the peer.
#include <memory>

#include "framework/StateMachine.h"
#include "framework/Telegram.h"
#include "pieces/BallSprite.h"
#include "pieces/SoccerTeam.h"

class ConnectedMatchLayer;

namespace ConnectedRules {

/// The team's layer as the connected layer; null when it is another layer.
ConnectedMatchLayer* layerOf(const SoccerTeam* team);
/// The match layer the ball was made for, as the connected layer; null when it is another layer.
ConnectedMatchLayer* layerOf(const BallSprite* ball);

/// The team's machine is exactly in S.
template <typename S>
bool isIn(const SoccerTeam* team) {
    return team && team->getFSM() && team->getFSM()->IsInState<S>();
}
/// The team's previous state was exactly S.
template <typename S>
bool was(const SoccerTeam* team) {
    return team && team->getFSM() && team->getFSM()->WasInState<S>();
}

/// The team's machine changes to a new S built with `field`.
template <typename S, typename... Args>
void teamTo(SoccerTeam* team, Field* field, Args... args) {
    team->getFSM()->ChangeState(std::make_unique<S>(field, args...));
}
/// The ball's machine changes to a new S built with `field`; nothing without a ball.
template <typename S>
void ballTo(BallSprite* ball, Field* field) {
    if (ball) ball->getFSM()->ChangeState(std::make_unique<S>(field));
}

/// Puts the ball's body to sleep at once (velocities, forces and sleep time cleared).
void stopBall(BallSprite* ball);
/// Sends `code` with the team's wire number as "%d".
void sendTeamCode(const SoccerTeam* team, int code);
/// The telegram from this team to its opponent only.
void dispatch(SoccerTeam* team, Telegram::MESSAGE_TYPE type);
/// The telegram to the ball and both teams.
void broadcast(SoccerTeam* team, Telegram::MESSAGE_TYPE type);
/// Cancels the touch of the team's piece being dragged, if any.
void cancelTouchedPiece(SoccerTeam* team);
/// team.resetFormation / resetGoalKeeper / goalScore for the layer's current period.
void resetFormation(SoccerTeam* team);
void resetGoalKeeper(SoccerTeam* team);
void score(SoccerTeam* team);

/// GOAL and OWN_GOAL while this device's team shoots (an announced shot or a foul kick): moves 0, the
/// team asleep and its formation reset; after a goal it scores first and then sleeps with the turn passed,
/// after an own goal it plays. True when the telegram was one of the two.
bool goalDuringShot(SoccerTeam* team, Field* field, const Telegram& telegram);

}  // namespace ConnectedRules
