/*
 * Copies the live state of a match's teams, ball and HUD into plain snapshot structs that hold
 * numbers and strings instead of pointers to game objects. Each snapshotOf overload only reads its
 * object and returns a fresh struct. Teams and the ball share one position helper, so their
 * coordinates come out in the same screen points. MatchLayer::fillSnapshot calls the overloads for
 * the objects that exist.
 */
#include "scenes/GameSnapshot.h"

#include "engine/render/ProgressTimer.h"
#include "field/Field.h"
#include "framework/StateMachine.h"
#include "hud/MatchHudLayer.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"
#include "pieces/Joystick.h"
#include "pieces/SoccerTeam.h"

namespace {

/// A body's place in screen points; the node's own place before the body exists.
template <typename Entity>
engine::Vec2 screenPosition(const Entity& entity, const Field* field) {
    // Box2D moves the body, so its position wins over the node's and is converted from world to
    // screen coordinates.
    return entity.body ? field->getPosInDevice(entity.body->GetPosition()) : entity.getPosition();
}

}  // namespace

TeamSnapshot snapshotOf(const SoccerTeam& team) {
    TeamSnapshot out;
    // Both the machine and its current state may be missing; either case leaves the state name
    // empty.
    const State<SoccerTeam>* state = team.stateMachine ? team.stateMachine->getCurrentState() : nullptr;
    out.player = SoccerTeam::playerToInt(team.player);
    out.state = state ? std::string(state->name) : std::string();
    out.goals = team.goals;
    out.moves = team.moves;
    out.kicks = team.kicks;
    out.faults = team.faults;
    out.touches = team.touchStatistics();
    out.kicker = team.kicker ? team.kicker->index : -1;
    out.touchedPiece = team.touchedPieceIndex;
    out.timerMillis = team.getTimer();
    out.timerPaused = team.timerPaused;
    // Pieces keep the order of the team's own list. One without a body is still listed, at its
    // node's place and with awake false.
    for (const FieldPiece* piece : team.pieces) {
        PieceSnapshot entry;
        const engine::Vec2 p = screenPosition(*piece, team.field);
        entry.index = piece->index;
        entry.x = p.x;
        entry.y = p.y;
        entry.awake = piece->body ? piece->body->IsAwake() : false;
        entry.isKicker = piece->isKicker;
        entry.touches = piece->touches;
        out.pieces.push_back(entry);
    }
    // A team without a keeper leaves the optional empty, so a reader can tell that apart from a
    // keeper standing at 0, 0.
    if (const GoalKeeper* keeper = team.goalKeeper) {
        GoalKeeperSnapshot entry;
        const engine::Vec2 p = screenPosition(*keeper, team.field);
        entry.x = p.x;
        entry.y = p.y;
        entry.awake = keeper->body ? keeper->body->IsAwake() : false;
        const Joystick* joystick = keeper->getJoystick();
        entry.joystickVisible = joystick ? joystick->isVisible() : false;
        out.goalKeeper = entry;
    }
    return out;
}

BallSnapshot snapshotOf(const BallSprite& ball) {
    BallSnapshot out;
    // The state pointer is resolved once, with the same fallback to an empty name as for a team.
    const State<BallSprite>* state = ball.getFSM() ? ball.getFSM()->getCurrentState() : nullptr;
    out.state = state ? std::string(state->name) : std::string();
    const engine::Vec2 p = screenPosition(ball, ball.field);
    out.x = p.x;
    out.y = p.y;
    out.awake = ball.body ? ball.body->IsAwake() : false;
    out.faultOccurred = ball.faultOccurred;
    return out;
}

MatchHudSnapshot snapshotOf(const MatchHudLayer& hud) {
    MatchHudSnapshot out;
    out.clock = hud.getTimeText();
    out.moves = hud.getMovesText();
    out.period = hud.getPeriodText();
    out.leftScore = hud.getLeftScoreText();
    out.rightScore = hud.getRightScoreText();
    out.sidesSwapped = hud.sidesSwapped();
    out.leftName = hud.getLeftNameText();
    out.rightName = hud.getRightNameText();
    out.leftPicture = hud.getPicturePath(Field::LEFT);
    out.rightPicture = hud.getPicturePath(Field::RIGHT);
    const engine::ProgressTimer* left = hud.leftTurnTimer;
    const engine::ProgressTimer* right = hud.rightTurnTimer;
    out.leftTurnTimerVisible = left && left->isVisible();
    out.rightTurnTimerVisible = right && right->isVisible();
    // The left timer takes precedence when both show. With the left hidden and the right visible
    // at 40, the result is 40; with neither visible it is 0.
    out.turnTimerPercent = left && left->isVisible()     ? left->getPercentage()
                           : right && right->isVisible() ? right->getPercentage()
                                                         : 0.0f;
    return out;
}
