#pragma once
// The game layer of the training mode and the base of the five drills: its own frame loop (one velocity
// and one position iteration, no teams, no match flow), a clock counting up one second per tick, the
// training HUD with its five attempt slots, the help button, the host calls for the drill's description,
// result and medal, restart and next drill, the medal rules and a few placement helpers.
#include <optional>
#include <string>

#include "scenes/BaseLayer.h"

class BallSprite;
class FieldPiece;
class GoalKeeper;
class TrainingHudLayer;
struct EntityPlace;
struct TrainingProperties;

namespace engine {
class EventListenerCustom;
class MenuItemImage;
class Scene;
}  // namespace engine

class TrainingGameLayerScene : public BaseLayer {
  public:
    /// The mark an attempt leaves in its slot of the HUD.
    enum ScoreUnitType { FAILURE = 0, SUCCESS = 1 };
    /// Medals are ints: 3 gold, 2 silver, 1 bronze.
    static constexpr int MEDAL_GOLD = 3;
    static constexpr int MEDAL_SILVER = 2;
    static constexpr int MEDAL_BRONZE = 1;
    /// Tag of the help button and of its menu.
    static constexpr int HELP_BUTTON_TAG = 1;
    /// Seconds the goal lettering plays before the next attempt.
    static constexpr float GOAL_ANIMATION_SECONDS = 3.5f;
    /// Attempts of every drill (one slot each on the HUD).
    static constexpr int MAX_ATTEMPTS = 5;

    /// Where a drill stands, for the host's dump.
    enum class Phase { RUNNING, GOAL_ANIMATION, FINISHED };

    TrainingGameLayerScene();
    ~TrainingGameLayerScene() override;

    /// A new scene holding an initialised generic training layer (no drill); null when init fails.
    static engine::Scene* scene();

    /// Music, HUD, help button, the host's pause/resume/restart/next events, clock and frame loop.
    bool init() override;
    /// Physics step (1 and 1 iterations); once the start delay has passed, host code 10 once.
    void update(float dt) override;
    /// Back/escape and backspace reach the host's back handling.
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;
    bool isGameSleeping() override { return false; }
    SoccerTeam* getTeam1() override { return nullptr; }
    SoccerTeam* getTeam2() override { return nullptr; }
    void showStatisticsActivityFromJava() override {}
    /// The help button (and every button a drill does not handle itself): the host's back handling.
    void onMenuButtonClick(int type) override;
    /// Stops the clock and the frame loop (the pause flag is left alone).
    void pauseGame() override;
    /// Restarts the clock and the frame loop, unless the drill has finished: a finished drill stays still.
    void unPauseGame() override;

    /// The clock's tick: the HUD shows the seconds it last showed plus `dt`, whole seconds.
    void timeGame(float dt);
    void pauseTime();
    void unPauseTime();

    /// Host pause: hides the help button, pauses and asks the host to describe the drill.
    void showTrainingDescription();
    /// Host resume: the drill goes on and the help button comes back.
    void onTrainingDescriptionActivityResult();
    /// Host restart: the same drill afresh.
    void restartGame();
    /// Host next drill: the stored trainingId goes up by one and that drill starts.
    void nextTraining();

    /// 1 to 4 give drills two to five; any other value drill one.
    static engine::Scene* getTrainingSceneById(int id);
    /// The stored trainingId's drill; an id that names no drill becomes 0 in the record and starts drill
    /// one, so that the host's calls name the drill that runs.
    engine::Scene* getTrainingScene();
    /// Adds 1 to the stored trainingId (later restarts and host calls see it), then that drill: after
    /// drill five (id 4) comes drill one (id 0).
    engine::Scene* getNextTrainingScene();

    /// Shows `unit` in slot `index` (0 to 4) of the HUD; other indices are ignored.
    void addUnitScoreToTrainingBoard(ScoreUnitType unit, int index);
    /// Reports the medal to the host's achievements.
    void onWinTraining(int medal);
    /// Tells the host the result and stops the drill for good. `drill` is not passed on.
    void finishTraining(int drill, bool won);
    /// By the clock: 3 up to 10 s, 2 up to 20 s, else 1.
    int verifyMedalByTime() const;
    /// By goals scored or shots saved: 3 for 5, 2 for 4, else 1.
    static int verifyMedalByGoalOrDefense(int n);

    /// Reseeds the generator from the clock's whole seconds and slides the keeper (0.5 s, twice) to a
    /// random point of its moving area.
    void moveGoalKeeperToRandomPos(GoalKeeper* keeper);
    /// The ball to a random place on the half-way line within the centre circle; returns its height as
    /// a fraction of the play area (0.4 to 0.6).
    float moveBallToRandomPosInCircle(BallSprite* ball);
    /// The piece behind a ball at height fraction `fy`, on the side away from the attacked goal.
    void setFieldPieceKickPos(FieldPiece* piece, float fy);
    /// The piece midway between the small and large box of the left (or right) goal, at mid height.
    void putFieldPieceInGoalArea(FieldPiece* piece, bool left);

    /// The trainingId of the record this layer plays (-1 without a training record).
    int trainingId() const;
    /// The goal the drill attacks: RIGHT when playing at home, LEFT otherwise.
    Field::Side attackedSide() const { return isHome ? Field::RIGHT : Field::LEFT; }
    Field::Side homeSide() const { return isHome ? Field::LEFT : Field::RIGHT; }
    /// Seconds the HUD's clock shows.
    int clockSeconds() const;

    /// Adds the training section: the drill's number, clock, slots and phase; drills add their counters.
    void fillSnapshot(GameSnapshot& out) const override;
    virtual Phase phase() const;

    bool isHome = true;
    TrainingHudLayer* hud = nullptr;   ///< child
    FloatingMenu* helpMenu = nullptr;  ///< child
    engine::MenuItemImage* helpButton = nullptr;
    bool finished = false;          ///< finishTraining has run
    bool descriptionShown = false;  ///< between the host's pause and resume: the clock stays stopped

  protected:
    /// A training piece in the player's uniform and coat; null when its picture cannot be loaded.
    FieldPiece* createPiece();
    /// The ball, added to this layer with its body; null when its picture cannot be loaded.
    BallSprite* addBallWithBody();
    /// A goalkeeper in the player's uniform; null when its picture cannot be loaded.
    GoalKeeper* createGoalKeeper();
    /// A grey overlay over `rect` (screen points), the drill's target.
    void drawTargetArea(const engine::Rect& rect);
    /// Sound, clock paused, lettering; `finish` runs once GOAL_ANIMATION_SECONDS later.
    void startGoalSequence();
    /// Whether the entity's body has come to a stop (speed exactly 0); true without a body.
    static bool atRest(const BaseEntity* entity);
    /// Whether the entity's bounding box lies strictly inside `rect`.
    static bool boxInside(const BaseEntity* entity, const engine::Rect& rect);
    /// The entity's place (screen points) and whether it moves, for the dump; none for a missing entity.
    static std::optional<EntityPlace> placeOf(const BaseEntity* entity);
    /// Called GOAL_ANIMATION_SECONDS after startGoalSequence.
    virtual void goalAnimationFinish(float dt);

    bool goalAnimationShown = false;  ///< between startGoalSequence and goalAnimationFinish

  private:
    /// The stored training record, null when the application plays another record.
    TrainingProperties* trainingRecord() const;

    engine::EventListenerCustom* pauseListener = nullptr;
    engine::EventListenerCustom* resumeListener = nullptr;
    engine::EventListenerCustom* restartListener = nullptr;
    engine::EventListenerCustom* nextListener = nullptr;
};
