#pragma once
// Drill two: push the ball into the attacked small box with the piece in at most five flicks. A ball
// that comes to rest in either goal mouth loses the drill at once; the medal goes by the time taken.
#include "training/TrainingGameLayerScene.h"

class LevelTwo : public TrainingGameLayerScene {
  public:
    static engine::Scene* scene();
    bool init() override;
    /// Physics step; once piece and ball rest after a flick, the flick is judged.
    void update(float dt) override;
    void fillSnapshot(GameSnapshot& out) const override;

    void initButton();
    /// The ball just outside the home large box.
    void addBall();
    void drawInnerArea(const engine::Rect& area);

    FieldPiece* piece = nullptr;  ///< child; null when its picture failed
    BallSprite* ball = nullptr;   ///< child; null when its picture failed
    engine::Rect targetRect;      ///< the attacked side's small box
    engine::Rect goalMouthLeft;
    engine::Rect goalMouthRight;
};
