/*
 * Runs the shooting drill as a loop driven by update: a flicked shot is judged once piece and ball
 * rest, then verifyRound sets up the next shot or ends the drill. A miss reaches verifyRound in
 * the same frame, while a goal locks the piece and leaves that step to goalAnimationFinish. The
 * piece's touches and touchEnabled carry this state between frames.
 */
#include "training/LevelThree.h"

#include "animations/AnimationDrawer.h"
#include "config/GameValues.h"
#include "engine/node/Scene.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"
#include "scenes/GameSnapshot.h"

namespace {
constexpr int PIECE_Z = 100;
}  // namespace

engine::Scene* LevelThree::scene() {
    return engine::Scene::createWithLayer(new LevelThree());
}

bool LevelThree::init() {
    if (!TrainingGameLayerScene::init()) return false;
    attempts = goals = 0;
    addBall();
    addButton();
    addGoalKeeper();
    reset();
    // The target is drawn from the keeper's movingArea, so addGoalKeeper has to set that first.
    moveGoalKeeperToRandomPos(keeper);
    targetRect = field->getFieldAreaRect(Field::GOAL_MOUTH, attackedSide());
    if (animationDrawer) animationDrawer->addGoalSprites();
    return true;
}

void LevelThree::addBall() {
    ball = addBallWithBody();
}

void LevelThree::addButton() {
    piece = createPiece();
    if (!piece) return;
    addChild(piece, PIECE_Z);
    piece->initPhysics(this);
    piece->forceMultiplier = GameValues::KICK_FORCE_MULTIPLIER;
}

void LevelThree::addGoalKeeper() {
    keeper = createGoalKeeper();
    if (!keeper) return;
    addChild(keeper);
    keeper->initPhysics(this);
    keeper->setPositionInVexel(field->getGoalKeeperStartingPos(attackedSide()));
    keeper->setMovingArea(field->getFieldAreaRect(Field::GOAL_INNER_AREA, attackedSide()));
}

void LevelThree::reset() {
    const float fy = moveBallToRandomPosInCircle(ball);
    // Sharing fy puts the piece level with the ball.
    setFieldPieceKickPos(piece, fy);
    if (piece) piece->forceMultiplier = GameValues::KICK_FORCE_MULTIPLIER;
}

void LevelThree::update(float dt) {
    TrainingGameLayerScene::update(dt);
    if (ball) ball->update(dt);
    if (piece) piece->update(dt);
    if (keeper) keeper->updateBody();
    if (!piece || piece->touches != 1 || !atRest(piece) || !atRest(ball)) return;
    attempts += 1;
    if (boxInside(ball, targetRect))
        goalScored();
    else
        goalMissed();
    if (piece->touchEnabled) verifyRound();
}

void LevelThree::goalScored() {
    startGoalSequence();
    // attempts is already counted up, so the first shot fills slot 0.
    addUnitScoreToTrainingBoard(SUCCESS, attempts - 1);
    // Frames go on during the lettering; with touches at 0, update cannot judge the same goal
    // again.
    piece->touches = 0;
    piece->touchEnabled = false;
    goals += 1;
}

void LevelThree::goalMissed() {
    addUnitScoreToTrainingBoard(FAILURE, attempts - 1);
}

void LevelThree::goalAnimationFinish(float) {
    verifyRound();
    if (attempts < MAX_ATTEMPTS) unPauseTime();
    // A drill that has just ended keeps its piece locked.
    if (piece && !finished) piece->touchEnabled = true;
}

void LevelThree::verifyRound() {
    if (attempts == MAX_ATTEMPTS) {
        // Three goals earn bronze, four silver, five gold; with fewer no medal is reported.
        if (goals < 3) {
            finishTraining(2, false);
        } else {
            // The medal goes out before finishTraining, whose host call may replace the scene.
            onWinTraining(verifyMedalByGoalOrDefense(goals));
            finishTraining(2, true);
        }
        return;
    }
    if (piece) piece->touches = 0;
    reset();
    moveGoalKeeperToRandomPos(keeper);
}

void LevelThree::fillSnapshot(GameSnapshot& out) const {
    // The base call creates out.training, which is dereferenced next.
    TrainingGameLayerScene::fillSnapshot(out);
    TrainingSnapshot& training = *out.training;
    training.piece = placeOf(piece);
    training.ball = placeOf(ball);
    training.keeper = placeOf(keeper);
    training.attempts = attempts;
    training.goals = goals;
}
