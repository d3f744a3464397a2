/*
 * Judges a single piece by where it comes to rest, with no ball or keeper involved. init places
 * the piece and the target area; update steps the physics through the base class, then tests the
 * resting piece against targetRect. Progress is held in the piece's touches count, so there is no
 * separate attempt counter.
 */
#include "training/LevelOne.h"

#include "engine/node/Scene.h"
#include "pieces/FieldPiece.h"
#include "scenes/GameSnapshot.h"

namespace {
/// Above the target overlays and the goalkeeper areas.
constexpr int PIECE_Z = 100;
}  // namespace

engine::Scene* LevelOne::scene() {
    return engine::Scene::createWithLayer(new LevelOne());
}

bool LevelOne::init() {
    if (!TrainingGameLayerScene::init()) return false;
    initButton();
    targetRect = field->getFieldAreaRect(Field::GOAL_OUTER_AREA, attackedSide());
    drawInnerArea(targetRect);
    return true;
}

void LevelOne::initButton() {
    piece = createPiece();
    if (!piece) return;
    addChild(piece, PIECE_Z);
    piece->initPhysics(this);
    putFieldPieceInGoalArea(piece, isHome);
}

void LevelOne::drawInnerArea(const engine::Rect& area) {
    drawTargetArea(area);
}

void LevelOne::update(float dt) {
    TrainingGameLayerScene::update(dt);
    if (!piece) return;
    piece->update(dt);
    // 1 to 5 flicks made (before the first one, touches - 1 wraps round as an unsigned number).
    const unsigned made = static_cast<unsigned>(piece->touches) - 1u;
    if (made > 4u || !atRest(piece)) return;
    const bool won = boxInside(piece, targetRect);
    if (won) {
        onWinTraining(verifyMedalByTime());
        finishTraining(0, true);
    }
    // The winning flick fills its slot too. After a flick that does not win, the resting piece is
    // judged again on later frames, which just marks the same slot.
    addUnitScoreToTrainingBoard(SUCCESS, piece->touches - 1);
    if (!won && piece->touches == MAX_ATTEMPTS) finishTraining(0, false);
}

void LevelOne::fillSnapshot(GameSnapshot& out) const {
    TrainingGameLayerScene::fillSnapshot(out);
    TrainingSnapshot& training = *out.training;
    training.piece = placeOf(piece);
    training.attempts = piece ? piece->touches : 0;
}
