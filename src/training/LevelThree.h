#pragma once
// Drill three: five shots of one flick each from the half-way line past a goalkeeper the game places
// at random. Three goals or more win; the medal goes by the goals scored.
#include "training/TrainingGameLayerScene.h"

class LevelThree : public TrainingGameLayerScene {
  public:
    static engine::Scene* scene();
    bool init() override;
    /// Physics step; once piece and ball rest after the shot, the shot is judged.
    void update(float dt) override;
    void fillSnapshot(GameSnapshot& out) const override;

    void addBall();
    /// Creates the shooting piece (kick force).
    void addButton();
    /// The goalkeeper in the attacked small box.
    void addGoalKeeper();
    /// Ball to a random place in the centre circle, the piece behind it, kick force again.
    void reset();
    void goalScored();
    void goalMissed();
    /// After five shots the drill ends; otherwise the next shot is set up.
    void verifyRound();

    int attempts = 0;
    int goals = 0;
    BallSprite* ball = nullptr;
    FieldPiece* piece = nullptr;
    GoalKeeper* keeper = nullptr;
    engine::Rect targetRect;  ///< the attacked goal mouth

  protected:
    void goalAnimationFinish(float dt) override;
};
