/*
 * Runs a drill in rounds, each a dribble followed by a single shot, steered by two flags. While
 * inPosition is false, update steps the game until the ball rests in the centre circle. A press of
 * the kick button then sends the keeper off, and a timer sets shotArmed, which lets update step
 * the game again for the shot. Round results go through verifyRound, which either calls resetLevel
 * or ends the drill; after a goal that happens later, from goalAnimationFinish.
 */
#include "training/LevelFive.h"

#include <cmath>

#include "animations/AnimationDrawer.h"
#include "config/GameValues.h"
#include "config/Layout.h"
#include "config/Resources.h"
#include "engine/input/MenuItemImage.h"
#include "engine/node/Scene.h"
#include "engine/render/DrawNode.h"
#include "field/DrawerUtil.h"
#include "framework/Telegram.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"
#include "rules/FloatingMenu.h"
#include "scenes/GameSnapshot.h"

namespace {
constexpr int PIECE_Z = 100;
constexpr int TARGET_Z = 0;
const engine::Color4F TARGET_FILL(10 / 255.0f, 10 / 255.0f, 10 / 255.0f, 170 / 255.0f);
const char* const KEEPER_MOVED_KEY = "goalKeeperMoved";
/// Where the ball starts each round, as a share of the play area's width from the home end.
constexpr float BALL_START_X =
    Layout::GOAL_OUTER_AREA_SEMI_CIRCLE_RADIUS + Layout::WIDTH_RATIO__FIELD_TO_GOAL_OUTER_AREA;
}  // namespace

engine::Scene* LevelFive::scene() {
    return engine::Scene::createWithLayer(new LevelFive());
}

bool LevelFive::init() {
    if (!TrainingGameLayerScene::init()) return false;
    shotArmed = inPosition = false;
    attempts = goals = 0;
    initButton();
    addBall();
    addGoalKeeper();
    drawMiddleArea();
    if (animationDrawer) animationDrawer->addGoalSprites();
    kickMenu = FloatingMenu::create(Telegram::KICK, KICK_BUTTON_TAG, this, field.get());
    kickButton =
        engine::MenuItemImage::create(Resources::FLOATING_BUTTON_KICK, Resources::FLOATING_BUTTON_KICK);
    if (kickButton) kickButton->setVisible(false);
    addButton(kickButton, kickMenu, KICK_BUTTON_TAG);
    if (kickButton) kickButton->setPosition(0.13f * winSize.width, 0.23f * winSize.height);
    // Fetched once for the dribble checks in update; the shot check asks the field for the
    // attacked goal instead.
    goalMouthLeft = field->getFieldAreaRect(Field::GOAL_MOUTH, Field::LEFT);
    goalMouthRight = field->getFieldAreaRect(Field::GOAL_MOUTH, Field::RIGHT);
    return true;
}

void LevelFive::initButton() {
    piece = createPiece();
    if (!piece) return;
    addChild(piece, PIECE_Z);
    piece->initPhysics(this);
    putFieldPieceInGoalArea(piece, isHome);
}

void LevelFive::addBall() {
    ball = addBallWithBody();
    if (!ball) return;
    resetBallPosition();
}

void LevelFive::addGoalKeeper() {
    keeper = createGoalKeeper();
    if (!keeper) return;
    addChild(keeper);
    keeper->initPhysics(this);
    resetGoalKeeperPosition();
    keeper->setMovingArea(field->getFieldAreaRect(Field::GOAL_INNER_AREA, attackedSide()));
}

// Takes the same radius share as insideMiddleArea, so the size the player sees is the size tested;
// change both together.
void LevelFive::drawMiddleArea() {
    engine::DrawNode* node = engine::DrawNode::create(2.0f);
    const engine::Rect& p = field->playArea;
    DrawerUtil::createFilledCircle(node, p.size.width * Layout::CENTRAL_CIRCLE_RADIUS, p.getMidX(),
                                   p.getMidY(), TARGET_FILL, false, TARGET_FILL);
    addChild(node, TARGET_Z);
}

// The start is mirrored for the away side: a share of 0.2 would become 1 - 0.2 = 0.8, at the same
// middle height.
void LevelFive::resetBallPosition() {
    if (ball)
        ball->setPositionInVexel(field->getPosInPlayArea(isHome ? BALL_START_X : 1 - BALL_START_X, 0.5f));
}

void LevelFive::resetGoalKeeperPosition() {
    if (keeper) keeper->setPositionInVexel(field->getGoalKeeperStartingPos(attackedSide()));
}

// Half the ball's width is taken off the radius, so its edge and not just its centre must be
// inside. With a radius of 60 and a ball 20 wide, the centre may lie up to 50 from the middle, and
// exactly 50 still counts.
bool LevelFive::insideMiddleArea(const engine::Vec2& p) const {
    const engine::Vec2 c = field->getBallStartingPos();
    const double dx = static_cast<double>(p.x) - c.x;
    const double dy = static_cast<double>(p.y) - c.y;
    const float ballWidth = ball ? ball->getBoundingBox().size.width : 0.0f;
    return field->playArea.size.width * Layout::CENTRAL_CIRCLE_RADIUS - ballWidth / 2 >=
           std::sqrt(dx * dx + dy * dy);
}

void LevelFive::update(float dt) {
    // Comes before the early returns, so the keeper's body is updated even while the layer waits
    // for the button or the timer and steps nothing else.
    if (keeper) keeper->updateBody();
    if (!piece || !ball) {
        TrainingGameLayerScene::update(dt);
        return;
    }
    if (!inPosition) {
        if (insideMiddleArea(ball->getPosition()) && atRest(ball)) {
            if (kickButton) kickButton->setVisible(true);
            // Drops the dribble's flicks from the count, so that the shot is touch 1, the value
            // the check at the end waits for.
            piece->touches = 0;
            inPosition = true;
            piece->touchEnabled = false;
        } else {
            TrainingGameLayerScene::update(dt);
            piece->update(dt);
            ball->update(dt);
            if (keeper) keeper->updateBody();
            // The left mouth counts only once piece and ball have stopped, while the right mouth
            // counts at once, even with the ball still rolling.
            if (atRest(piece) && atRest(ball) && boxInside(ball, goalMouthLeft)) {
                attempts += 1;
                goalMissed();
                verifyRound();
            } else if (boxInside(ball, goalMouthRight)) {
                attempts += 1;
                goalMissed();
                verifyRound();
            }
        }
    }
    // Holds everything below until the keeper has had its time to move. After a goal shotArmed is
    // false again, so the same shot is not counted twice during the goal sequence.
    if (!shotArmed || finished) return;
    TrainingGameLayerScene::update(dt);
    piece->update(dt);
    ball->update(dt);
    if (piece->touches != 1 || !atRest(piece) || !atRest(ball)) return;
    attempts += 1;
    if (boxInside(ball, field->getFieldAreaRect(Field::GOAL_MOUTH, attackedSide())))
        goalScored();
    else
        goalMissed();
    // goalScored turns touchEnabled off, so after a goal this call is skipped and
    // goalAnimationFinish settles the round instead.
    if (piece->touchEnabled) verifyRound();
}

void LevelFive::onMenuButtonClick(int type) {
    if (type != Telegram::KICK) {
        TrainingGameLayerScene::onMenuButtonClick(type);
        return;
    }
    // The kick belongs to a ball resting in the circle, once per round.
    if (!inPosition || shotArmed || isScheduled(KEEPER_MOVED_KEY)) return;
    if (kickButton) kickButton->setVisible(false);
    // Set for the shot alone; resetLevel puts it back to 0 before the next dribble.
    if (piece) piece->forceMultiplier = GameValues::KICK_FORCE_MULTIPLIER;
    moveGoalKeeperToRandomPos(keeper);
    scheduleOnce([this](float dt) { goalKeeperMoved(dt); }, KEEPER_MOVE_DELAY, KEEPER_MOVED_KEY);
}

void LevelFive::goalKeeperMoved(float) {
    if (piece) piece->touchEnabled = true;
    shotArmed = true;
}

// Relies on update having returned early for a null piece, and on attempts having been raised
// already: round 1 marks place 0 on the board.
void LevelFive::goalScored() {
    startGoalSequence();
    shotArmed = false;
    goals += 1;
    piece->touchEnabled = false;
    addUnitScoreToTrainingBoard(SUCCESS, attempts - 1);
}

void LevelFive::goalMissed() {
    addUnitScoreToTrainingBoard(FAILURE, attempts - 1);
}

// verifyRound runs first because its resetLevel leaves touchEnabled as it is; the piece is
// unlocked only afterwards, and only if the drill goes on.
void LevelFive::goalAnimationFinish(float) {
    verifyRound();
    if (attempts < MAX_ATTEMPTS) unPauseTime();
    if (piece && !finished) piece->touchEnabled = true;
}

void LevelFive::verifyRound() {
    if (attempts != MAX_ATTEMPTS) {
        resetLevel();
        return;
    }
    if (goals < 3) {
        finishTraining(4, false);
    } else {
        onWinTraining(verifyMedalByGoalOrDefense(goals));
        finishTraining(4, true);
    }
}

// Clearing both flags sends update back to its dribble branch. Bodies are stopped before the
// pieces are placed, so no old speed carries them off their starting spots.
void LevelFive::resetLevel() {
    shotArmed = inPosition = false;
    if (piece) {
        piece->touches = 0;
        piece->forceMultiplier = 0;
        // A round can end with bodies still moving (a ball rolling through the goal mouth): each round
        // starts from rest.
        piece->stopBody();
    }
    if (ball) ball->stopBody();
    resetBallPosition();
    putFieldPieceInGoalArea(piece, isHome);
    resetGoalKeeperPosition();
}

void LevelFive::fillSnapshot(GameSnapshot& out) const {
    TrainingGameLayerScene::fillSnapshot(out);
    // The base call has to come first, since out.training is dereferenced here without a check.
    TrainingSnapshot& training = *out.training;
    training.piece = placeOf(piece);
    training.ball = placeOf(ball);
    training.keeper = placeOf(keeper);
    training.attempts = attempts;
    training.goals = goals;
    training.inPosition = inPosition;
    training.shotArmed = shotArmed;
    training.kickButtonVisible = kickButton && kickButton->isVisible();
}
