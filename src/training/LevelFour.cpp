/*
 * Runs a goalkeeping drill in which the layer itself shoots and the player defends, so a goal
 * counts as a failure. Confirming hides the controls and schedules applyImpulseButton, which
 * launches the piece at the ball and sets the touch count that update watches. Once both have
 * stopped, update judges the shot and verifyRound prepares the next one or ends the drill. After a
 * goal, goalAnimationRunning puts that step off until goalAnimationFinish.
 */
#include "training/LevelFour.h"

#include <cmath>

#include "animations/AnimationDrawer.h"
#include "config/GameValues.h"
#include "config/Resources.h"
#include "engine/base/Random.h"
#include "engine/input/MenuItemImage.h"
#include "engine/node/Scene.h"
#include "engine/render/DrawNode.h"
#include "framework/Telegram.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"
#include "pieces/Joystick.h"
#include "rules/FloatingMenu.h"
#include "scenes/GameSnapshot.h"

namespace {
constexpr int PIECE_Z = 100;
// This is 2 to the power of -31: a draw of 1073741824 becomes 0.5, for which getRandomPoint
// returns the middle of its range.
constexpr double RANDOM_TO_UNIT = 1.0 / 2147483648.0;
/// Below this length the shot's direction is used as it is (float epsilon).
constexpr double MIN_DIRECTION_LENGTH = 1.1920929e-7;
const char* const SHOT_KEY = "applyImpulseButton";

void show(engine::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}
}  // namespace

engine::Scene* LevelFour::scene() {
    return engine::Scene::createWithLayer(new LevelFour());
}

bool LevelFour::init() {
    if (!TrainingGameLayerScene::init()) return false;
    attempts = goalsConceded = 0;
    waitingForConfirm = true;
    goalAnimationRunning = false;
    addBall();
    addButtonSprite();
    addGoalKeeper();
    // The ball is placed first because the piece's kicking position depends on the value this
    // returns. resetElements keeps the same order.
    const float fy = moveBallToRandomPosInCircle(ball);
    setFieldPieceKickPos(piece, fy);
    if (animationDrawer) animationDrawer->addGoalSprites();
    targetRect = field->getFieldAreaRect(Field::GOAL_MOUTH, attackedSide());
    return true;
}

void LevelFour::addBall() {
    ball = addBallWithBody();
}

void LevelFour::addButtonSprite() {
    piece = createPiece();
    if (!piece) return;
    piece->forceMultiplier = GameValues::KICK_FORCE_MULTIPLIER;
    addChild(piece, PIECE_Z);
    piece->initPhysics(this);
    // The player cannot flick this piece; it is moved by the impulse in applyImpulseButton.
    piece->touchEnabled = false;
}

void LevelFour::addGoalKeeper() {
    confirmMenu = FloatingMenu::create(Telegram::GOALKEEPER_READY, CONFIRM_BUTTON_TAG, this, field.get());
    confirmButton =
        engine::MenuItemImage::create(Resources::FLOATING_BUTTON_CONFIRM, Resources::FLOATING_BUTTON_CONFIRM);
    addButton(confirmButton, confirmMenu, CONFIRM_BUTTON_TAG);
    if (confirmButton) confirmButton->setPosition(0.13f * winSize.width, 0.23f * winSize.height);

    keeper = createGoalKeeper();
    if (!keeper) return;
    addChild(keeper);
    keeper->initPhysics(this);
    show(isHome ? goalKeeperAreaLeft : goalKeeperAreaRight, true);
    keeper->setMovingArea(field->getFieldAreaRect(Field::GOAL_INNER_AREA, attackedSide()));
    if (Joystick* joystick = keeper->getJoystick()) {
        joystick->setVisible(true);
        joystick->setIsPlayerOne(!isHome);
    }
    keeper->setPositionInVexel(field->getGoalKeeperStartingPos(attackedSide()));
}

void LevelFour::onMenuButtonClick(int type) {
    if (type != Telegram::GOALKEEPER_READY) {
        TrainingGameLayerScene::onMenuButtonClick(type);
        return;
    }
    // One shot per confirm: a second press while the shot is pending or running does nothing.
    if (!waitingForConfirm || isScheduled(SHOT_KEY)) return;
    clearGoalKeeper();
    // waitingForConfirm stays true until the shot is made, so during this delay the key is what
    // marks a shot as pending.
    scheduleOnce([this](float dt) { applyImpulseButton(dt); }, SHOT_DELAY, SHOT_KEY);
}

void LevelFour::clearGoalKeeper() {
    show(goalKeeperAreaRight, false);
    show(goalKeeperAreaLeft, false);
    if (keeper) show(keeper->getJoystick(), false);
    show(confirmButton, false);
}

float LevelFour::getRandomPoint(float lo, float hi) {
    engine::Random::seedFromTime();
    return lo + (hi - lo) * static_cast<float>(engine::Random::rand() * RANDOM_TO_UNIT);
}

// Works out the shot towards the right-hand goal and flips it for the side that plays the other
// way. The force comes from the full distance to the aim, but the direction uses only 0.3 of the
// height difference, which flattens the shot. With dx = -300 and dy = 40, the distance is about
// 303, the height part becomes 12 and the unit direction is about (-1.0, 0.04).
void LevelFour::applyImpulseButton(float) {
    if (!piece || !ball) return;
    const engine::Vec2 g = field->getGoalKeeperStartingPos(Field::RIGHT);
    const engine::Vec2 b = ball->getPosition();
    const engine::Rect& p = field->playArea;
    // The aim's height is a share of the play area's height, not offset by its origin.
    const float ty = getRandomPoint(0.42f * p.size.height, 0.58f * p.size.height);
    float dx = b.x - g.x;
    const float dy = b.y - ty;
    const double d = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    float dyAim = getRandomPoint(0.3f * dy, 0.3f * dy);
    const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dyAim) * dyAim);
    // Skips the division when the length is practically zero, which would otherwise give infinite
    // or undefined components.
    if (length >= MIN_DIRECTION_LENGTH) {
        dx = static_cast<float>(dx / length);
        dyAim = static_cast<float>(dyAim / length);
    }
    const float f =
        FieldPiece::calculateForce(static_cast<float>(d), field->maxPull) * GameValues::KICK_FORCE_MULTIPLIER;
    if (piece->body && piece->body->GetType() == b2_dynamicBody && ball->body) {
        // dx and dyAim point from the aim to the ball, so the home side negates them to shoot at
        // the goal; the away side uses them unchanged.
        const float sign = isHome ? -1.0f : 1.0f;
        // The impulse acts at the ball's position, not the piece's centre, so it can also spin the
        // piece. The last argument wakes a sleeping body, which would otherwise ignore the
        // impulse.
        piece->body->ApplyLinearImpulse(b2Vec2(sign * f * dx, sign * f * dyAim), ball->body->GetPosition(),
                                        true);
    }
    waitingForConfirm = false;
    // Stands in for the player's flick: update judges a shot only while touches is 1.
    piece->touches += 1;
    attempts += 1;
}

void LevelFour::update(float dt) {
    TrainingGameLayerScene::update(dt);
    if (ball) ball->update(dt);
    if (piece) piece->update(dt);
    if (keeper) keeper->update(dt);
    if (!piece || piece->touches != 1 || !atRest(piece) || !atRest(ball)) return;
    if (boxInside(ball, targetRect))
        goalScored();
    else
        goalMissed();
    // After a goal the round is settled by goalAnimationFinish, so that nothing is moved back
    // while the sequence runs.
    if (!goalAnimationRunning) verifyRound();
}

void LevelFour::goalScored() {
    startGoalSequence();
    addUnitScoreToTrainingBoard(FAILURE, attempts - 1);
    show(confirmButton, false);
    if (keeper) show(keeper->getJoystick(), false);
    goalAnimationRunning = true;
    // Keeps update from judging the same goal again on the next frame.
    piece->touches = 0;
    goalsConceded += 1;
}

void LevelFour::goalMissed() {
    addUnitScoreToTrainingBoard(SUCCESS, attempts - 1);
}

// goalAnimationRunning is cleared last on purpose: while it is true, resetElements leaves the
// button and joystick alone, and they are shown here only if the drill has not finished.
void LevelFour::goalAnimationFinish(float) {
    verifyRound();
    if (!finished) {
        show(confirmButton, true);
        if (keeper) show(keeper->getJoystick(), true);
    }
    if (attempts <= 4) unPauseTime();
    goalAnimationRunning = false;
}

// The medal goes by saves, not goals. With five shots, 2 conceded leaves 3 saves and a win, while
// 3 conceded loses.
void LevelFour::verifyRound() {
    if (attempts == MAX_ATTEMPTS) {
        if (goalsConceded > 2) {
            finishTraining(3, false);
        } else {
            onWinTraining(verifyMedalByGoalOrDefense(attempts - goalsConceded));
            finishTraining(3, true);
        }
        return;
    }
    if (waitingForConfirm || !atRest(piece) || !atRest(ball)) return;
    // A saved shot still has touches at 1 here; without this, update would judge it again.
    if (piece) piece->touches = 0;
    resetElements();
}

void LevelFour::resetElements() {
    if (!goalAnimationRunning) {
        show(confirmButton, true);
        if (keeper) show(keeper->getJoystick(), true);
    }
    show(isHome ? goalKeeperAreaLeft : goalKeeperAreaRight, true);
    if (keeper) {
        keeper->setPositionInVexel(field->getGoalKeeperStartingPos(attackedSide()));
        if (Joystick* joystick = keeper->getJoystick()) joystick->setIsPlayerOne(!isHome);
    }
    const float fy = moveBallToRandomPosInCircle(ball);
    setFieldPieceKickPos(piece, fy);
    // Lets onMenuButtonClick accept the next confirm, now that ball, piece and keeper are back in
    // place.
    waitingForConfirm = true;
}

void LevelFour::fillSnapshot(GameSnapshot& out) const {
    TrainingGameLayerScene::fillSnapshot(out);
    TrainingSnapshot& training = *out.training;
    training.piece = placeOf(piece);
    training.ball = placeOf(ball);
    training.keeper = placeOf(keeper);
    training.attempts = attempts;
    training.conceded = goalsConceded;
    // Still true during the delay between the confirm and the shot, so it does not mean that the
    // button is visible.
    training.waitingForConfirm = waitingForConfirm;
}
