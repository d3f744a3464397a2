#pragma once
// Drill four: the player keeps five shots of the game's piece out with the goalkeeper and its joystick.
// Each round the player places the keeper and presses confirm; 0.8 s later the game shoots along a line
// through the ball. At most two goals conceded win; the medal goes by the saves.
#include "training/TrainingGameLayerScene.h"

class LevelFour : public TrainingGameLayerScene {
  public:
    /// Tag of the confirm button and its menu.
    static constexpr int CONFIRM_BUTTON_TAG = 2;
    /// Seconds from confirm to the game's shot.
    static constexpr float SHOT_DELAY = 0.8f;

    static engine::Scene* scene();
    bool init() override;
    /// Physics step, ball, piece and keeper; once piece and ball rest after the shot, it is judged.
    void update(float dt) override;
    /// Confirm hides the keeper's controls and shoots SHOT_DELAY later; other buttons as the base.
    void onMenuButtonClick(int type) override;
    void fillSnapshot(GameSnapshot& out) const override;

    void addBall();
    /// The game's piece: kick force, not touchable by the player.
    void addButtonSprite();
    /// The confirm button and the player's goalkeeper with its joystick, in the attacked small box.
    void addGoalKeeper();
    /// Hides both goalkeeper overlays, the joystick and the confirm button.
    void clearGoalKeeper();
    /// The game's shot at the attacked goal.
    void applyImpulseButton(float dt);
    /// lo + (hi - lo) × a draw, after reseeding the generator from the clock's whole seconds.
    float getRandomPoint(float lo, float hi);
    void goalScored();
    void goalMissed();
    void verifyRound();
    /// Controls back, keeper back, ball and piece to a new place; waits for confirm again.
    void resetElements();

    int attempts = 0;
    int goalsConceded = 0;
    FloatingMenu* confirmMenu = nullptr;
    engine::MenuItemImage* confirmButton = nullptr;
    BallSprite* ball = nullptr;
    FieldPiece* piece = nullptr;
    GoalKeeper* keeper = nullptr;
    bool waitingForConfirm = true;
    bool goalAnimationRunning = false;
    engine::Rect targetRect;  ///< the attacked goal mouth

  protected:
    void goalAnimationFinish(float dt) override;
};
