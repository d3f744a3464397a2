/*
 * Builds and owns what a match scene stands on: the physics world with its ground body, the pitch,
 * the message dispatcher, the animation objects and the state machine that drives the match flow.
 * init creates them in dependency order and enters no state itself. From then on updateFSM
 * advances the machine, HandleMessage passes telegrams to it, and the rule states read and change
 * the layer's flags. The remaining methods place buttons and overlays, forward the back key to the
 * host and report the layer's condition.
 */
#include "scenes/BaseLayer.h"

#include "animations/AnimationDrawer.h"
#include "animations/SchedulerAnimation.h"
#include "config/GamePropertiesHolder.h"
#include "config/Layout.h"
#include "config/Resources.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/input/MenuItem.h"
#include "engine/node/Director.h"
#include "engine/node/Scheduler.h"
#include "engine/render/BakedNode.h"
#include "engine/render/DrawNode.h"
#include "host/HostBridge.h"
#include "pieces/FieldEntity.h"
#include "rules/FloatingMenu.h"
#include "scenes/GameSnapshot.h"

namespace {

// Floating buttons and their menus sit above everything else of the game.
constexpr int FLOATING_BUTTON_Z = 300;
// The goalkeeper-area overlays: above the pitch and the pieces, below the goals (200) and the buttons.
constexpr int GOAL_KEEPER_AREA_Z = 9;
constexpr float OVERLAY_LINE_WIDTH = 2.0f;

}  // namespace

BaseLayer::BaseLayer() = default;

// This body runs before the members are destroyed, so the entity goes while the world still
// exists; the ground body's user data must not be read after that.
BaseLayer::~BaseLayer() {
    // The ground body's entity was made with new and never autoreleased: this is its one reference.
    if (fieldEntity) fieldEntity->release();
}

bool BaseLayer::init() {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->setEffectsVolume(Resources::MAX_EFFECT_VOLUME);
    audio->setBackgroundMusicVolume(Resources::MAX_MUSIC_VOLUME);
    animationScheduler = std::make_unique<SchedulerAnimation>();

    if (!engine::Layer::init()) return false;
    // One shot: it raises startDelayElapsed, which PreMatchState waits for before it starts the
    // first period.
    scheduleOnce([this](float dt) { onFinishedDelayToStartGame(dt); }, DELAY_TO_START_GAME,
                 "onFinishedDelayToStartGame");

    moveStarted = false;
    animationDrawer = std::make_unique<AnimationDrawer>(this);
    matchEnded = false;
    application = GamePropertiesHolder::getInstance();
    breakSeconds = 0;
    groundBody = nullptr;

    // The world must exist before the ground body is created in it further down.
    initPhysics();

    entityManager = std::make_unique<EntityManager>();
    // The dispatcher works on the entity manager through a plain pointer, so the manager is made
    // first and has to stay alive as long as the dispatcher is used.
    messageDispatcher = std::make_unique<MessageDispatcher>(entityManager.get());
    stateMachine = std::make_unique<StateMachine<BaseLayer>>(this);

    setKeyboardEnabled(true);

    winSize = engine::Director::getInstance()->getWinSize();
    const float hudHeight = winSize.height * Layout::HUD_HEIGHT;
    // addField takes the pitch height from this band, so it is set before the field is made.
    hudRect = engine::Rect(0.0f, winSize.height - hudHeight, winSize.width, hudHeight);

    b2BodyDef groundDef;
    // A default definition gives a static body at the origin, which suits the immovable edges of
    // the pitch.
    groundBody = world->CreateBody(&groundDef);

    addField(properties().theme, Field::DEFAULT_MARKS);

    fieldEntity = new FieldEntity(field.get());
    // Box2D keeps this as a bare number and owns nothing through it; the layer's reference keeps
    // the entity alive.
    groundBody->GetUserData().pointer = fieldEntity->userDataPointer();

    Resources::preloadSounds();
    drawGoalKeeperAreas();
    return true;
}

// Returns a reference, not a copy: it must not be kept beyond a replacement of the settings
// record. Unlike the lookup in RulesSupport, it does not fall back to the shared holder.
const GameProperties& BaseLayer::properties() const {
    // A missing record plays with the defaults of an empty one.
    static const GameProperties none;
    return application && application->gameProperties ? *application->gameProperties : none;
}

void BaseLayer::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    if (keyCode == engine::KeyCode::BACK || keyCode == engine::KeyCode::BACKSPACE) onKeyBackClicked();
}

// Sets a flag and stops no scheduled call; code such as periodMayEnd has to look at it.
void BaseLayer::pauseGame() {
    paused = true;
}

void BaseLayer::playQueuedAnimationsIfHalted() {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // While the frame loop runs, nothing is played here. The end of the second period therefore
    // unschedules the update first and calls this afterwards.
    if (scheduler->isUpdateScheduled(static_cast<engine::Node*>(this))) return;
    if (animationScheduler) animationScheduler->execute(animationDrawer.get());
}

void BaseLayer::unPauseGame() {
    paused = false;
}

void BaseLayer::onFinishedDelayToStartGame(float) {
    // A lasting flag rather than an event, so a state that looks later still sees that the delay
    // is over.
    startDelayElapsed = true;
}

void BaseLayer::initPhysics() {
    // No gravity: the pitch lies flat under the viewer, so bodies move only when something pushes
    // them.
    world = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
}

void BaseLayer::addField(int theme, Field::MarkType mark) {
    // Everything below the HUD band.
    const engine::Rect rect(0.0f, 0.0f, winSize.width, winSize.height - hudRect.size.height);
    field = std::make_unique<Field>(rect, theme, mark);
    // The ground never changes: drawn once into a picture of the pitch, then copied every frame.
    engine::BakedNode* ground = engine::BakedNode::create();
    addChild(ground, 0);
    field->draw(this, ground);
    // Needs the ground body, which init creates just before calling this method.
    field->addCollision(groundBody);
}

// Call after init has made the dispatcher, or the menu gets a null one. Without an item or a menu
// nothing is added.
void BaseLayer::addButton(engine::MenuItem* item, FloatingMenu* menu, int tag) {
    if (!item || !menu) return;
    item->setTag(tag);
    // A quarter of the screen high, whatever the picture's size.
    const float pictureHeight = item->getContentSize().height;
    // On a screen 800 high, a picture 100 high gets 800 * 0.25 / 100 = 2. A picture without height
    // keeps scale 1 instead of dividing by zero.
    const float scale = pictureHeight > 0.0f
                            ? winSize.height * Layout::HEIGHT_RATIO__DEVICE_TO_FLOATING_BUTTON / pictureHeight
                            : 1.0f;
    item->setScale(scale);
    item->setLocalZOrder(FLOATING_BUTTON_Z);
    // Bottom-right corner of the screen (the menu spans the screen from the origin).
    const engine::Size scaled = item->getBoundingBox().size;
    // Uses the size after scaling: a 200 by 200 button on a screen 1280 wide is placed at (1180,
    // 100).
    item->setPosition(winSize.width - scaled.width / 2.0f, scaled.height / 2.0f);
    menu->addChild(item);
    menu->dispatcher = messageDispatcher.get();
    menu->baseScale = scale;
    addChild(menu, FLOATING_BUTTON_Z);
}

// Both overlays are drawn once and start hidden, so showing one later is just a visibility change.
void BaseLayer::drawGoalKeeperAreas() {
    goalKeeperAreaRight = engine::DrawNode::create(OVERLAY_LINE_WIDTH);
    drawGoalKeeperArea(goalKeeperAreaRight, Field::RIGHT);
    addChild(goalKeeperAreaRight, GOAL_KEEPER_AREA_Z);
    goalKeeperAreaRight->setVisible(false);

    goalKeeperAreaLeft = engine::DrawNode::create(OVERLAY_LINE_WIDTH);
    drawGoalKeeperArea(goalKeeperAreaLeft, Field::LEFT);
    addChild(goalKeeperAreaLeft, GOAL_KEEPER_AREA_Z);
    goalKeeperAreaLeft->setVisible(false);
}

void BaseLayer::drawGoalKeeperArea(engine::DrawNode* node, Field::Side side) {
    if (node && field) field->drawGoalKeeperArea(node, side);
}

// The frame time is ignored because the period clocks read engine::Clock themselves.
void BaseLayer::updateFSM(float) {
    if (stateMachine) stateMachine->Update();
}

// Counts calls, not time: the value is in seconds only when this is scheduled once per second.
void BaseLayer::breakTime(float) {
    ++breakSeconds;
}

bool BaseLayer::HandleMessage(const Telegram& telegram) {
    return stateMachine ? stateMachine->HandleMessage(telegram) : false;
}

// The end of the second period calls this with the class name written out, so an override in a
// derived layer is bypassed there.
void BaseLayer::onKeyBackClicked() {
    hostBridge().keyBackClicked();
}

// Copes with a layer that is only partly built: no state gives an empty name and no field gives
// theme 0, while warnings stay as they were without a drawer.
void BaseLayer::fillSnapshot(GameSnapshot& out) const {
    const State<BaseLayer>* state = stateMachine ? stateMachine->getCurrentState() : nullptr;
    out.layerState = state ? std::string(state->name) : std::string();
    out.paused = paused;
    out.startDelayElapsed = startDelayElapsed;
    out.matchEnded = matchEnded;
    out.breakSeconds = breakSeconds;
    out.theme = field ? field->theme : 0;
    if (animationDrawer) out.warnings = animationDrawer->shownWarnings();
}

// Gives 1 to 100: a raw 250 becomes 50 + 1 = 51, and 100 becomes 1. Each call seeds the shared
// generator again.
int randomize() {
    engine::Random::seedFromSystem();
    return engine::Random::rand() % 100 + 1;
}
