#pragma once
// Drill five: five rounds of dribbling the ball from the home goal area into the centre circle; once the
// whole ball rests inside it the kick button appears, the goalkeeper moves to a random place and the
// player gets one shot with kick force. A ball in a goal mouth while dribbling loses the round. Three
// goals or more win; the medal goes by the goals scored.
#include "training/TrainingGameLayerScene.h"

class LevelFive : public TrainingGameLayerScene {
  public:
    static constexpr int KICK_BUTTON_TAG = 2;
    /// Seconds the goalkeeper takes to its place before the shot is allowed.
    static constexpr float KEEPER_MOVE_DELAY = 0.5f;

    static engine::Scene* scene();
    bool init() override;
    /// Dribbling phase until the ball rests in the circle, then the shot once armed.
    void update(float dt) override;
    /// Kick arms the shot (after the keeper has moved); other buttons as the base.
    void onMenuButtonClick(int type) override;
    void fillSnapshot(GameSnapshot& out) const override;

    void initButton();
    void addBall();
    void addGoalKeeper();
    /// The grey centre circle.
    void drawMiddleArea();
    /// The ball just outside the home large box.
    void resetBallPosition();
    void resetGoalKeeperPosition();
    /// Whether the whole ball (of the ball's size) centred at `p` lies inside the centre circle.
    bool insideMiddleArea(const engine::Vec2& p) const;
    /// The keeper has reached its place: the piece may shoot.
    void goalKeeperMoved(float dt);
    void goalScored();
    void goalMissed();
    /// After five rounds the drill ends; otherwise the next round starts.
    void verifyRound();
    /// Everything back to the start of a round.
    void resetLevel();

    FieldPiece* piece = nullptr;
    BallSprite* ball = nullptr;
    GoalKeeper* keeper = nullptr;
    FloatingMenu* kickMenu = nullptr;
    engine::MenuItemImage* kickButton = nullptr;
    bool shotArmed = false;
    bool inPosition = false;  ///< the ball rests in the circle: the dribble is over
    int attempts = 0;
    int goals = 0;
    engine::Rect goalMouthLeft;
    engine::Rect goalMouthRight;

  protected:
    void goalAnimationFinish(float dt) override;
};
