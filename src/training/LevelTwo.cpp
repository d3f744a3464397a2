/*
 * Plays the drill of pushing a ball into a box, set up in init and decided in update. The piece's
 * own touches counter serves as the attempt count, and nothing is put back between flicks. A
 * resting position is checked first for a win, then for a spent last flick or a ball in a goal
 * mouth.
 */
#include "training/LevelTwo.h"

#include "config/Layout.h"
#include "engine/node/Scene.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "scenes/GameSnapshot.h"

namespace {
constexpr int PIECE_Z = 100;
}  // namespace

engine::Scene* LevelTwo::scene() {
    return engine::Scene::createWithLayer(new LevelTwo());
}

bool LevelTwo::init() {
    if (!TrainingGameLayerScene::init()) return false;
    initButton();
    addBall();
    targetRect = field->getFieldAreaRect(Field::GOAL_INNER_AREA, attackedSide());
    drawInnerArea(targetRect);
    goalMouthLeft = field->getFieldAreaRect(Field::GOAL_MOUTH, Field::LEFT);
    goalMouthRight = field->getFieldAreaRect(Field::GOAL_MOUTH, Field::RIGHT);
    return true;
}

void LevelTwo::initButton() {
    piece = createPiece();
    if (!piece) return;
    addChild(piece, PIECE_Z);
    piece->initPhysics(this);
    putFieldPieceInGoalArea(piece, isHome);
}

void LevelTwo::addBall() {
    ball = addBallWithBody();
    if (!ball) return;
    const float f =
        Layout::GOAL_OUTER_AREA_SEMI_CIRCLE_RADIUS + Layout::WIDTH_RATIO__FIELD_TO_GOAL_OUTER_AREA;
    // f is a fraction of the play area's width; away from home the place is mirrored to 1 - f.
    ball->setPositionInVexel(field->getPosInPlayArea(isHome ? f : 1 - f, 0.5f));
}

void LevelTwo::drawInnerArea(const engine::Rect& area) {
    drawTargetArea(area);
}

void LevelTwo::update(float dt) {
    TrainingGameLayerScene::update(dt);
    if (!piece) return;
    if (ball) ball->update(dt);
    piece->update(dt);
    // Unsigned wrap folds two checks into one: touches 0 becomes 4294967295 and is refused, while
    // 1 to 5 give 0 to 4 and pass.
    const unsigned made = static_cast<unsigned>(piece->touches) - 1u;
    if (made > 4u || !atRest(piece) || !atRest(ball)) return;
    const bool won = boxInside(ball, targetRect);
    if (won) {
        onWinTraining(verifyMedalByTime());
        finishTraining(1, true);
    }
    // touches stays the same until the next flick, so frames at rest mark the same slot again.
    addUnitScoreToTrainingBoard(SUCCESS, piece->touches - 1);
    if (won) return;
    if (piece->touches == MAX_ATTEMPTS || boxInside(ball, goalMouthLeft) || boxInside(ball, goalMouthRight))
        finishTraining(1, false);
}

void LevelTwo::fillSnapshot(GameSnapshot& out) const {
    TrainingGameLayerScene::fillSnapshot(out);
    TrainingSnapshot& training = *out.training;
    training.piece = placeOf(piece);
    training.ball = placeOf(ball);
    training.attempts = piece ? piece->touches : 0;
}
