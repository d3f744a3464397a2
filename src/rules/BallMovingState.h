#pragma once
// The ball while something on the pitch moves: notes goals, own goals and goal-mouth entries as they
// happen, and announces the outcome once everything rests, then hands over to BallStoppedState.
#include "framework/State.h"

class BallSprite;
class MatchLayer;

class BallMovingState : public State<BallSprite> {
  public:
    /// Seconds of the pause after a goal or own goal before play resumes.
    static constexpr float GOAL_PAUSE_SECONDS = 3.5f;

    explicit BallMovingState(Field* field) : State<BallSprite>(field, "BallMoving") {}

    /// Stops play for the goal celebration and resumes it (resumeGameAnimationGoal) GOAL_PAUSE_SECONDS
    /// later.
    static void haltForGoal(MatchLayer* layer);

    /// Clears the three flags.
    void Enter(BallSprite* ball) override;
    /// At rest: GOAL_KICK, else a goal (halt, GOAL_PAUSE_SECONDS of pause, sound, animation, GOAL), else an
    /// own goal while a team plays or kicks; then BallStoppedState. Moving: sets a flag from the goal mouths.
    void Execute(BallSprite* ball) override;
    void Exit(BallSprite* ball) override;
    /// GOAL and OWN_GOAL put the ball on the centre spot, GOAL_KICK on its goal-kick spot.
    bool OnMessage(BallSprite* ball, const Telegram& telegram) override;

    bool goalKickPending = false;  ///< entered a goal mouth during an ordinary turn
    bool goalPending = false;      ///< entered the defending goal during a shot or foul kick
    bool ownGoalPending = false;   ///< entered the goal of the team that moved it
};
