/*
 * Decides how play goes on after the ball has come to rest. Enter judges the resting place:
 * outside both small boxes the buttons are enabled, inside one the defending team's state decides
 * between a goalkeeper's clearance and a goal kick. Execute then waits for the physics body to
 * wake and returns to BallMovingState.
 */
#include "rules/BallStoppedState.h"

#include <memory>

#include "pieces/BallSprite.h"
#include "pieces/SoccerTeam.h"
#include "rules/BallMovingState.h"
#include "rules/TeamKickState.h"
#include "rules/TeamPlayingState.h"
#include "scenes/MatchLayer.h"

namespace {
/// Seconds between the ball stopping in a small box and the goalkeeper's clearance.
constexpr float GOALKEEPER_CLEARANCE_DELAY_SECONDS = 0.5f;
}  // namespace

void BallStoppedState::Enter(BallSprite* ball) {
    // The foul handling has already placed everything; this stop is not judged.
    if (ball->faultOccurred) {
        // The flag excuses a single stop; clearing it lets the next one be judged as usual.
        ball->faultOccurred = false;
        return;
    }
    MatchLayer* layer = ball->getMatchLayer();
    Field* pitch = field ? field : ball->field;
    if (!layer || !pitch) return;

    const engine::Vec2 position = ball->getPosition();
    Field::Side side = Field::LEFT;
    bool inSmallBox = Field::isPosInsideRectWidhtBorder(
        position, pitch->getFieldAreaRect(Field::GOAL_INNER_AREA, Field::LEFT));
    // The right box is tested only if the left one did not match, so side names the box that holds
    // the ball.
    if (!inSmallBox) {
        side = Field::RIGHT;
        inSmallBox = Field::isPosInsideRectWidhtBorder(
            position, pitch->getFieldAreaRect(Field::GOAL_INNER_AREA, Field::RIGHT));
    }
    if (!inSmallBox) {
        layer->setPhysicsEnabledAllButtons(true);
        return;
    }

    SoccerTeam* team1 = layer->getTeam1();
    SoccerTeam* team2 = layer->getTeam2();
    if (!team1 || !team2) return;
    SoccerTeam* defender = team1->getSide(layer->isFirstPeriod()) == side ? team1 : team2;
    auto* machine = defender->getFSM();
    if (machine->IsInState<TeamPlayingState>() || machine->IsInState<TeamKickState>()) {
        // The defender's goalkeeper clears the ball; nobody may touch a piece until then.
        layer->verifyAndAdjustButtonsInInnerArea();
        ball->setPositionInVexel(pitch->getBallGoalShootPos(side));
        layer->setPhysicsEnabledAllButtons(false);
        layer->scheduleOnce([layer](float dt) { layer->applyGKShoot(dt); },
                            GOALKEEPER_CLEARANCE_DELAY_SECONDS, "applyGKShoot");
    } else {
        // This state's OnMessage ignores GOAL_KICK, so the ball is placed directly; the broadcast
        // is for the other receivers.
        ball->setGoalKickPosition();
        layer->getDispatcher()->BroadCastMessage(Telegram::GOAL_KICK);
    }
}

void BallStoppedState::Execute(BallSprite* ball) {
    // A ball without a body, or with a sleeping one, stays in this state.
    if (ball->body && ball->body->IsAwake())
        ball->getFSM()->ChangeState(std::make_unique<BallMovingState>(field));
}

void BallStoppedState::Exit(BallSprite*) {}

bool BallStoppedState::OnMessage(BallSprite*, const Telegram&) {
    return false;
}
