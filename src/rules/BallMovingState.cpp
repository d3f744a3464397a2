/*
 * Watches the moving ball for goals and settles the outcome when the game comes to rest. While
 * things move, Execute compares the ball's position with both goal mouths and the teams' states
 * and only sets flags. It does not take a flag back, so a ball that bounces out again still
 * counts. At rest, the flags are tested in a fixed order, the outcome is broadcast, and this
 * state's OnMessage places the ball before BallStoppedState takes over.
 */
#include "rules/BallMovingState.h"

#include <memory>

#include "animations/AnimationDrawer.h"
#include "config/GlobalResources.h"
#include "config/Resources.h"
#include "engine/audio/AudioEngine.h"
#include "pieces/BallSprite.h"
#include "pieces/SoccerTeam.h"
#include "rules/BallStoppedState.h"
#include "rules/FaultKickState.h"
#include "rules/TeamKickState.h"
#include "rules/TeamPlayingState.h"
#include "rules/TeamWaitingState.h"
#include "scenes/MatchLayer.h"

namespace {

// A null team counts as being in no state. Execute relies on this at rest, where it tests the
// teams before its own null check.
template <typename S>
bool isIn(SoccerTeam* team) {
    return team && team->getFSM()->IsInState<S>();
}

bool isShooting(SoccerTeam* team) {
    return isIn<TeamKickState>(team) || isIn<FaultKickState>(team);
}

}  // namespace

void BallMovingState::haltForGoal(MatchLayer* layer) {
    layer->haltGame();
    layer->scheduleOnce([layer](float dt) { layer->resumeGameAnimationGoal(dt); }, GOAL_PAUSE_SECONDS,
                        "resumeGameAnimationGoal");
}

void BallMovingState::Enter(BallSprite*) {
    goalKickPending = false;
    goalPending = false;
    ownGoalPending = false;
}

void BallMovingState::Execute(BallSprite* ball) {
    MatchLayer* layer = ball->getMatchLayer();
    if (!layer) return;
    SoccerTeam* team1 = layer->getTeam1();
    SoccerTeam* team2 = layer->getTeam2();
    MessageDispatcher* dispatcher = layer->getDispatcher();

    // At most one outcome is announced: a pending goal kick wins over a goal, and a goal over an
    // own goal.
    if (layer->isGameSleeping()) {
        // The ball receives a broadcast first, so it is back on its spot before the teams react.
        if (goalKickPending) {
            dispatcher->BroadCastMessage(Telegram::GOAL_KICK);
        } else if (goalPending) {
            haltForGoal(layer);
            engine::AudioEngine::getInstance()->playEffect(Resources::SOUND_GOAL);
            if (layer->animationDrawer) layer->animationDrawer->goalAnimation();
            dispatcher->BroadCastMessage(Telegram::GOAL);
        } else if (ownGoalPending) {
            // Only a team that moved the ball can score an own goal; after a foul kick it is dropped.
            if (isIn<TeamPlayingState>(team1) || isIn<TeamPlayingState>(team2) ||
                isIn<TeamKickState>(team1) || isIn<TeamKickState>(team2)) {
                haltForGoal(layer);
                engine::AudioEngine::getInstance()->playEffect(Resources::SOUND_OWN_GOAL);
                if (layer->animationDrawer) {
                    layer->animationDrawer->warningAnimation(
                        GlobalResources::getResource(GlobalResources::TEXT_OWN_GOAL));
                }
                dispatcher->BroadCastMessage(Telegram::OWN_GOAL);
            }
        }
        // The change must come after the broadcasts. BallStoppedState ignores messages, so the
        // ball would not be moved if it were already the current state.
        ball->getFSM()->ChangeState(std::make_unique<BallStoppedState>(field));
        return;
    }

    Field* pitch = field ? field : ball->field;
    if (!pitch || !team1 || !team2) return;
    const bool firstPeriod = layer->isFirstPeriod();
    const engine::Vec2 position = ball->getPosition();
    // Each team is tested against the mouth on the side it defends in the current period, so
    // inOwn1 follows team 1 when getSide gives another side for the other period.
    const bool inOwn1 = Field::isPosInsideRect(
        position, pitch->getFieldAreaRect(Field::GOAL_MOUTH, team1->getSide(firstPeriod)));
    const bool inOwn2 = Field::isPosInsideRect(
        position, pitch->getFieldAreaRect(Field::GOAL_MOUTH, team2->getSide(firstPeriod)));
    const bool waiting1 = isIn<TeamWaitingState>(team1);
    const bool waiting2 = isIn<TeamWaitingState>(team2);

    // The order matters. A waiting opponent means the defending side moved the ball, so own goals
    // are tested before the general goal-mouth case. With the ball in team 1's mouth and team 1
    // waiting, team 2 scores if it is in a kick state; if it is in TeamPlayingState, the last
    // branch notes a goal kick.
    if (inOwn1 && waiting2) {
        ownGoalPending = true;  // team 1 put the ball into its own goal
    } else if (inOwn1 && waiting1 && isShooting(team2)) {
        goalPending = true;  // goal for team 2
    } else if (inOwn2 && waiting1) {
        ownGoalPending = true;  // team 2 put the ball into its own goal
    } else if (inOwn2 && isShooting(team1) && waiting2) {
        goalPending = true;  // goal for team 1
    } else if ((inOwn1 || inOwn2) && (isIn<TeamPlayingState>(team1) || isIn<TeamPlayingState>(team2))) {
        goalKickPending = true;  // no goal in an ordinary turn
    }
}

void BallMovingState::Exit(BallSprite*) {}

// Answers the broadcasts sent by Execute: the flag behind the message is cleared and the ball is
// placed. Other messages are reported as not handled.
bool BallMovingState::OnMessage(BallSprite* ball, const Telegram& telegram) {
    switch (telegram.type) {
        case Telegram::GOAL:
            goalPending = false;
            ball->resetPosition();
            return true;
        case Telegram::OWN_GOAL:
            ownGoalPending = false;
            ball->resetPosition();
            return true;
        case Telegram::GOAL_KICK:
            goalKickPending = false;
            ball->setGoalKickPosition();
            return true;
        default:
            return false;
    }
}
