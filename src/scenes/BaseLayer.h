#pragma once
// The abstract game layer under every playable scene (matches and training). It owns the physics world,
// the field, the match-flow state machine with its telegram delivery, the animation drawer and queue,
// the recorded contacts and the screen geometry, and it holds the pause flag and the start delay.
#include <memory>
#include <queue>
#include <utility>

#include <box2d/box2d.h>
#include "engine/base/ReusedQueue.h"
#include "engine/base/Types.h"
#include "engine/node/Layer.h"
#include "field/Field.h"
#include "framework/EntityManager.h"
#include "framework/MessageDispatcher.h"
#include "framework/StateMachine.h"

class AnimationDrawer;
class BaseEntity;
class FieldEntity;
class FloatingMenu;
class GamePropertiesHolder;
struct GameSnapshot;
struct GameProperties;
class SchedulerAnimation;
class SoccerTeam;
class Telegram;

namespace engine {
class DrawNode;
class Event;
class MenuItem;
}  // namespace engine

class BaseLayer : public engine::Layer {
  public:
    /// Seconds from init until the match (or drill) may begin.
    static constexpr float DELAY_TO_START_GAME = 1.0f;

    /// One recorded contact: the entities of the first and the second fixture, as Box2D gave them.
    using Collision = std::pair<BaseEntity*, BaseEntity*>;
    /// Room for the contacts of a long move (each step of a touching pair records one).
    using CollisionQueue = std::queue<Collision, engine::ReusedQueue<Collision, 2048>>;

    BaseLayer();
    ~BaseLayer() override;

    /// The frame loop; each derived layer supplies its own.
    void update(float dt) override = 0;
    /// Builds world, field, machine, dispatcher and overlays; false when the engine layer fails.
    bool init() override;
    /// Back/escape and backspace reach the host's back handling; other keys are ignored.
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;

    /// Every body of the game has come to rest.
    virtual bool isGameSleeping() = 0;
    virtual SoccerTeam* getTeam1() = 0;
    virtual SoccerTeam* getTeam2() = 0;
    /// Opens the host's statistics screen.
    virtual void showStatisticsActivityFromJava() = 0;
    /// A floating button was pressed; `type` is its Telegram::MESSAGE_TYPE.
    virtual void onMenuButtonClick(int type) = 0;
    virtual void pauseGame();
    virtual void unPauseGame();
    /// The player (or the host for him) has paused and not yet resumed: play may not start or go on
    /// by itself, not even at the kick-off.
    virtual bool isPausedByUser() const { return false; }
    /// Plays the queued period messages now when the frame loop, which normally plays them, is not
    /// running (stopped at the final whistle, or halted behind a goal): they would wait unseen.
    void playQueuedAnimationsIfHalted();

    /// One-shot timer, DELAY_TO_START_GAME after init.
    void onFinishedDelayToStartGame(float dt);
    /// Creates the world with zero gravity.
    void initPhysics();
    /// Creates the field below the HUD band, draws it on this layer and attaches its edges to the ground.
    void addField(int theme, Field::MarkType mark);
    /// Places a floating button a quarter of the screen high in the bottom-right corner and adds its
    /// menu at z 300, giving the menu this layer's dispatcher and the item's scale as base scale.
    void addButton(engine::MenuItem* item, FloatingMenu* menu, int tag);
    /// The two hidden goalkeeper-area overlays at z 9.
    void drawGoalKeeperAreas();
    /// Darkens everything but the other side's small box.
    void drawGoalKeeperArea(engine::DrawNode* node, Field::Side side);
    /// Per-frame callback: executes the current match-flow state, if any (the frame time is not used).
    void updateFSM(float dt);
    /// 1 s timer during half time: breakSeconds + 1.
    void breakTime(float dt);
    /// Hands a telegram to the current match-flow state (FIRST_PERIOD_ENDED, SECOND_PERIOD_ENDED,
    /// GAME_PAUSED, GAME_RESUMED); false when there is no current state or it ignores the telegram.
    bool HandleMessage(const Telegram& telegram);

    /// The host's keyBackClicked.
    static void onKeyBackClicked();

    /// Copies this layer's state into `out` (derived layers call the base and add their own section).
    virtual void fillSnapshot(GameSnapshot& out) const;

    /// The settings record this layer plays: the application's, or an empty record when there is none.
    const GameProperties& properties() const;

    StateMachine<BaseLayer>* getFSM() const { return stateMachine.get(); }
    Field* getField() const { return field.get(); }
    b2World* getWorld() const { return world.get(); }
    MessageDispatcher* getDispatcher() const { return messageDispatcher.get(); }

    std::unique_ptr<b2World> world;               ///< gravity (0, 0)
    b2Body* groundBody = nullptr;                 ///< static; walls and goal posts; user data fieldEntity
    GamePropertiesHolder* application = nullptr;  ///< the application object, for gameProperties; not owned
    bool matchEnded = false;                      ///< the second period has ended
    bool moveStarted = false;                     ///< a local move has started (connected loop reads it)
    std::unique_ptr<AnimationDrawer> animationDrawer;
    engine::Rect hudRect;  ///< the top 15 % of the window, screen points
    std::unique_ptr<Field> field;
    bool startDelayElapsed = false;
    /// Contacts recorded for the foul rule, oldest first; emptying it keeps its storage for the next move.
    CollisionQueue collisions;
    std::unique_ptr<StateMachine<BaseLayer>> stateMachine;
    std::unique_ptr<SchedulerAnimation> animationScheduler;
    std::unique_ptr<MessageDispatcher> messageDispatcher;
    std::unique_ptr<EntityManager> entityManager;
    engine::Size winSize;                             ///< window size at init, points
    int breakSeconds = 0;                             ///< seconds of the half-time break
    bool paused = false;                              ///< the frame loop skips the simulation
    engine::DrawNode* goalKeeperAreaRight = nullptr;  ///< child; lights the LEFT small box
    engine::DrawNode* goalKeeperAreaLeft = nullptr;   ///< child; lights the RIGHT small box
    FieldEntity* fieldEntity = nullptr;               ///< the ground body's entity; retained by the layer
};

/// A random number from 1 to 100 after seeding the process-wide generator from /dev/urandom (else the
/// clock). Decides which side kicks off.
int randomize();
