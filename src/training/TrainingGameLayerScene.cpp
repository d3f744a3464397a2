/*
 * Supplies the frame loop, clock, HUD, host calls and placement helpers that the training drills
 * build on. init builds the HUD and help button, registers listeners for the host's events and
 * starts the clock and frame updates. Clock and frame loop are scheduled separately, so a goal can
 * stop the first while physics goes on. The flags finished and descriptionShown decide whether
 * they may start again. A won drill reports its medal with onWinTraining and then calls
 * finishTraining, after which play goes on only in a new scene from restartGame or nextTraining.
 */
#include "training/TrainingGameLayerScene.h"

#include <cmath>

#include "animations/AnimationDrawer.h"
#include "config/GameEvents.h"
#include "config/GameProperties.h"
#include "config/GamePropertiesHolder.h"
#include "config/Layout.h"
#include "config/Resources.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Repeat.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerCustom.h"
#include "engine/input/MenuItemImage.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/DrawNode.h"
#include "host/HostBridge.h"
#include "host/HostCodes.h"
#include "host/MessageHandler.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"
#include "rules/FloatingMenu.h"
#include "scenes/GameSnapshot.h"
#include "training/LevelFive.h"
#include "training/LevelFour.h"
#include "training/LevelOne.h"
#include "training/LevelThree.h"
#include "training/LevelTwo.h"
#include "training/TrainingHudLayer.h"

namespace {

/// Host message: the drill has begun (sent once, after the start delay).
/// 2^-31: turns a 31-bit random value into [0, 1).
constexpr double RANDOM_TO_UNIT = 1.0 / 2147483648.0;
/// The target overlays: a dark grey veil over the area the drill aims at.
const engine::Color4F TARGET_FILL(10 / 255.0f, 10 / 255.0f, 10 / 255.0f, 170 / 255.0f);
const engine::Color4F TARGET_BORDER(10 / 255.0f, 10 / 255.0f, 10 / 255.0f, 85 / 255.0f);
constexpr float TARGET_BORDER_WIDTH = 0.000001f;
constexpr float OVERLAY_LINE_WIDTH = 2.0f;
/// Below the pieces (z 3 and up on the layer), above the pitch's markings.
constexpr int TARGET_Z = 0;
/// Seconds of the goalkeeper's slide to its random place.
constexpr float KEEPER_MOVE_SECONDS = 0.5f;

// Names the repeating clock timer, so that pauseTime and unPauseTime can remove exactly that one.
const char* const TIME_KEY = "timeGame";
const char* const GOAL_ANIMATION_KEY = "goalAnimationFinish";

}  // namespace

TrainingGameLayerScene::TrainingGameLayerScene() = default;
TrainingGameLayerScene::~TrainingGameLayerScene() = default;

engine::Scene* TrainingGameLayerScene::scene() {
    return engine::Scene::createWithLayer(new TrainingGameLayerScene());
}

bool TrainingGameLayerScene::init() {
    if (!BaseLayer::init()) return false;
    const GameProperties& record = properties();
    const TrainingProperties* training = trainingRecord();
    isHome = training ? training->isHome : true;

    engine::AudioEngine::getInstance()->playBackgroundMusic(Resources::SOUND_BACKGROUND_MUSIC, true);

    hud = TrainingHudLayer::create();
    if (hud) {
        hud->draw(hudRect, 0);
        hud->setTime(0);
        hud->setPlayerName(record.firstPlayerName);
        hud->setPlayerPicture(record.firstPlayerPicturePath);
        addChild(hud);
    }

    helpMenu = FloatingMenu::create(Telegram::HELP, HELP_BUTTON_TAG, this, field.get());
    helpButton =
        engine::MenuItemImage::create(Resources::FLOATING_BUTTON_HELP, Resources::FLOATING_BUTTON_HELP);
    addButton(helpButton, helpMenu, HELP_BUTTON_TAG);

    engine::EventDispatcher* events = getEventDispatcher();
    pauseListener = engine::EventListenerCustom::create(
        GameEvents::PAUSE, [this](engine::EventCustom*) { showTrainingDescription(); });
    resumeListener = engine::EventListenerCustom::create(
        GameEvents::RESUME, [this](engine::EventCustom*) { onTrainingDescriptionActivityResult(); });
    restartListener = engine::EventListenerCustom::create(GameEvents::RESTART,
                                                          [this](engine::EventCustom*) { restartGame(); });
    nextListener = engine::EventListenerCustom::create(GameEvents::NEXT_TRAINING,
                                                       [this](engine::EventCustom*) { nextTraining(); });
    for (engine::EventListenerCustom* listener :
         {pauseListener, resumeListener, restartListener, nextListener})
        events->addEventListenerWithSceneGraphPriority(listener, this);

    unPauseGame();
    return true;
}

TrainingProperties* TrainingGameLayerScene::trainingRecord() const {
    if (!application || !application->gameProperties) return nullptr;
    // The cast yields null for a record of another type, so callers have to cope without a
    // training record.
    return dynamic_cast<TrainingProperties*>(application->gameProperties.get());
}

int TrainingGameLayerScene::trainingId() const {
    const TrainingProperties* training = trainingRecord();
    return training ? training->trainingId : -1;
}

void TrainingGameLayerScene::update(float dt) {
    world->Step(dt, 1, 1);
    // The flag is cleared as soon as the notice is sent, so later frames do not send it again.
    if (startDelayElapsed) {
        MessageHandler::getInstance().sendMessageToAndroid(HostCodes::Notice::PLAY_STARTED, "");
        startDelayElapsed = false;
    }
}

void TrainingGameLayerScene::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    if (keyCode == engine::KeyCode::BACK || keyCode == engine::KeyCode::BACKSPACE) onKeyBackClicked();
}

void TrainingGameLayerScene::onMenuButtonClick(int) {
    onKeyBackClicked();
}

// The one-shot goal timer is not touched here, so goalAnimationFinish can still run while the game
// is paused; unPauseTime checks descriptionShown for that case.
void TrainingGameLayerScene::pauseGame() {
    pauseTime();
    unscheduleUpdate();
}

void TrainingGameLayerScene::unPauseGame() {
    if (finished) return;
    unPauseTime();
    scheduleUpdate();
}

void TrainingGameLayerScene::timeGame(float dt) {
    // The sum is cut to whole seconds and the fraction is lost: 5 shown plus a tick of 1.02 gives
    // 6, and a late tick of 2.3 gives 7.
    if (hud) hud->setTime(static_cast<int>(static_cast<float>(hud->seconds) + dt));
}

void TrainingGameLayerScene::pauseTime() {
    unschedule(TIME_KEY);
}

void TrainingGameLayerScene::unPauseTime() {
    // A goal's lettering that ends behind the host's description does not restart the clock.
    if (finished || descriptionShown) return;
    // Rescheduling restarts the second: a clock resumed mid-second waits a whole one for its next tick.
    unschedule(TIME_KEY);
    schedule([this](float dt) { timeGame(dt); }, 1.0f, TIME_KEY);
}

void TrainingGameLayerScene::showTrainingDescription() {
    if (paused) return;
    if (helpButton) helpButton->setVisible(false);
    pauseGame();
    // Set before the host call, so a resume arriving from inside that call clears the flag and is
    // not overwritten.
    descriptionShown = true;
    hostBridge().showDescription(trainingId());
}

void TrainingGameLayerScene::onTrainingDescriptionActivityResult() {
    // Must be cleared before unPauseGame, since unPauseTime refuses to start the clock while it is
    // set.
    descriptionShown = false;
    unPauseGame();
    if (helpButton) helpButton->setVisible(true);
}

void TrainingGameLayerScene::restartGame() {
    if (engine::Scene* next = getTrainingScene()) engine::Director::getInstance()->replaceScene(next);
}

void TrainingGameLayerScene::nextTraining() {
    if (engine::Scene* next = getNextTrainingScene()) engine::Director::getInstance()->replaceScene(next);
}

engine::Scene* TrainingGameLayerScene::getTrainingSceneById(int id) {
    switch (id) {
        case 1:
            return LevelTwo::scene();
        case 2:
            return LevelThree::scene();
        case 3:
            return LevelFour::scene();
        case 4:
            return LevelFive::scene();
        default:
            return LevelOne::scene();
    }
}

engine::Scene* TrainingGameLayerScene::getTrainingScene() {
    TrainingProperties* training = trainingRecord();
    if (!training) return getTrainingSceneById(0);
    // An id that names no drill starts drill one, and the record says so: the description, the result
    // and the medal then go to the drill being played.
    if (training->trainingId < 0 || training->trainingId > 4) training->trainingId = 0;
    return getTrainingSceneById(training->trainingId);
}

engine::Scene* TrainingGameLayerScene::getNextTrainingScene() {
    TrainingProperties* training = trainingRecord();
    if (!training) return getTrainingSceneById(0);
    // The wrap is left to getTrainingScene: id 4 becomes 5, which lies outside 0 to 4 and is
    // stored as 0.
    training->trainingId += 1;
    return getTrainingScene();
}

void TrainingGameLayerScene::addUnitScoreToTrainingBoard(ScoreUnitType unit, int index) {
    if (hud) hud->setScoreVisibility(unit, index, true);
}

void TrainingGameLayerScene::onWinTraining(int medal) {
    hostBridge().achievementsPersistency(trainingId(), medal, properties().theme);
}

void TrainingGameLayerScene::finishTraining(int, bool won) {
    // Stop first: the host's result screen may restart or replace the drill from inside the call.
    pauseGame();
    // From here on unPauseGame and unPauseTime return at once, so a resume event or the end of a
    // goal's lettering cannot set the drill going again.
    finished = true;
    hostBridge().showResult(0, won);
}

int TrainingGameLayerScene::clockSeconds() const {
    return hud ? hud->seconds : 0;
}

int TrainingGameLayerScene::verifyMedalByTime() const {
    // The limits are inclusive: 10 s is gold, 11 s and 20 s are silver, 21 s is bronze. Without a
    // HUD clockSeconds gives 0, hence gold.
    const int t = clockSeconds();
    if (t <= 10) return MEDAL_GOLD;
    if (t <= 20) return MEDAL_SILVER;
    return MEDAL_BRONZE;
}

// Other counts give bronze, even 0, so the caller must have decided the win beforehand, as
// LevelThree does with its limit of three goals.
int TrainingGameLayerScene::verifyMedalByGoalOrDefense(int n) {
    if (n == 5) return MEDAL_GOLD;
    if (n == 4) return MEDAL_SILVER;
    return MEDAL_BRONZE;
}

void TrainingGameLayerScene::moveGoalKeeperToRandomPos(GoalKeeper* keeper) {
    if (!keeper) return;
    // Seeding by whole seconds means that two calls within the same second draw the same
    // fractions.
    engine::Random::seedFromTime();
    const engine::Rect& area = keeper->movingArea;
    // Separate statements fix the order of the two draws, x first. A draw of 1073741824 gives 0.5,
    // the middle of the area; the very largest draws round up to 1 as float and reach the far
    // edge.
    const double u1 = engine::Random::rand() * RANDOM_TO_UNIT;
    const double u2 = engine::Random::rand() * RANDOM_TO_UNIT;
    const float x = area.getMinX() + area.size.width * static_cast<float>(u1);
    const float y = area.getMinY() + area.size.height * static_cast<float>(u2);
    keeper->runAction(
        engine::Repeat::create(engine::MoveTo::create(KEEPER_MOVE_SECONDS, engine::Vec2(x, y)), 1));
}

float TrainingGameLayerScene::moveBallToRandomPosInCircle(BallSprite* ball) {
    const float r = Layout::CENTRAL_CIRCLE_RADIUS;
    // Maps a draw from 0 to 1 onto 0.5 - r to 0.5 + r. With r = 0.1, a draw of 0.25 gives 0.4 +
    // 0.2 × 0.25 = 0.45. The value is returned even without a ball, so the piece can still be
    // placed.
    const float fy = 0.5f - r + 2 * r * static_cast<float>(engine::Random::rand() * RANDOM_TO_UNIT);
    if (ball) ball->setPositionInVexel(field->getPosInPlayArea(0.5f, fy));
    return fy;
}

void TrainingGameLayerScene::setFieldPieceKickPos(FieldPiece* piece, float fy) {
    if (!piece) return;
    const Field::Side side = isHome ? Field::LEFT : Field::RIGHT;
    // x comes from getFaultKickPos for the home side; of the play-area point only y is used, which
    // keeps the piece level with the ball.
    piece->setPositionInVexel(
        engine::Vec2(field->getFaultKickPos(side).x, field->getPosInPlayArea(0.0f, fy).y));
}

void TrainingGameLayerScene::putFieldPieceInGoalArea(FieldPiece* piece, bool left) {
    if (!piece) return;
    // Midway between the small box's and the large box's field-side edges.
    const float a = (Layout::WIDTH_RATIO__FIELD_TO_GOAL_OUTER_AREA *
                     (1 + Layout::WIDTH_RATIO__GOAL_OUTER_AREA_TO_GOAL_INNER_AREA)) /
                    2;
    // With a large box 0.16 deep and a small one 0.4 times that, a is 0.16 × 1.4 / 2 = 0.112,
    // halfway between 0.064 and 0.16; the right goal mirrors it to 0.888.
    piece->setPositionInVexel(field->getPosInPlayArea(left ? a : 1 - a, 0.5f));
}

FieldPiece* TrainingGameLayerScene::createPiece() {
    const GameProperties& record = properties();
    return FieldPiece::spriteWithImage(Resources::getFieldPieceUniform(record.firstUniformId),
                                       record.firstTeamId, field.get());
}

BallSprite* TrainingGameLayerScene::addBallWithBody() {
    BallSprite* created = BallSprite::spriteWithImage(Resources::BALL, field.get());
    if (!created) return nullptr;
    addChild(created);
    created->initPhysics(this);
    return created;
}

GoalKeeper* TrainingGameLayerScene::createGoalKeeper() {
    return GoalKeeper::spriteWithImage(Resources::getGoalKeeper(properties().firstUniformId), field.get());
}

void TrainingGameLayerScene::drawTargetArea(const engine::Rect& rect) {
    engine::DrawNode* node = engine::DrawNode::create(OVERLAY_LINE_WIDTH);
    engine::Vec2 corners[4];
    Field::getRectEdges(rect, corners);
    node->drawPolygon(corners, 4, TARGET_FILL, TARGET_BORDER_WIDTH, TARGET_BORDER);
    addChild(node, TARGET_Z);
}

void TrainingGameLayerScene::startGoalSequence() {
    engine::AudioEngine::getInstance()->playEffect(Resources::SOUND_GOAL);
    // Only the clock stops; update keeps running, so a drill has to keep itself from judging the
    // same goal twice.
    pauseTime();
    if (animationDrawer) animationDrawer->goalAnimation();
    goalAnimationShown = true;
    // The timer is set even without an animationDrawer, so the drill still moves on after the
    // goal.
    scheduleOnce(
        [this](float dt) {
            // Cleared before the hook, so phase() no longer reports the animation while the drill
            // prepares its next attempt.
            goalAnimationShown = false;
            goalAnimationFinish(dt);
        },
        GOAL_ANIMATION_SECONDS, GOAL_ANIMATION_KEY);
}

void TrainingGameLayerScene::goalAnimationFinish(float) {}

// The comparison is exact, so a body creeping at a tiny speed still counts as moving. A missing
// entity counts as resting and does not hold up the judging.
bool TrainingGameLayerScene::atRest(const BaseEntity* entity) {
    return !entity || entity->bodySpeed() == 0.0f;
}

// A missing entity is never inside, so a ball that failed to load cannot win a drill.
bool TrainingGameLayerScene::boxInside(const BaseEntity* entity, const engine::Rect& rect) {
    return entity && Field::isRectInsideRect(entity->getBoundingBox(), rect);
}

TrainingGameLayerScene::Phase TrainingGameLayerScene::phase() const {
    if (finished) return Phase::FINISHED;
    if (goalAnimationShown) return Phase::GOAL_ANIMATION;
    return Phase::RUNNING;
}

void TrainingGameLayerScene::fillSnapshot(GameSnapshot& out) const {
    BaseLayer::fillSnapshot(out);
    // emplace starts a fresh section, replacing one already there; the drills' overrides call this
    // method first and then write through out.training.
    TrainingSnapshot& training = out.training.emplace();
    training.drill = trainingId();
    training.isHome = isHome;
    training.clockSeconds = clockSeconds();
    const Phase p = phase();
    training.phase = p == Phase::FINISHED         ? "finished"
                     : p == Phase::GOAL_ANIMATION ? "goal animation"
                                                  : "running";
    for (int i = 0; i < MAX_ATTEMPTS; ++i) training.slots.push_back(hud ? hud->slotText(i) : "empty");
}

std::optional<EntityPlace> TrainingGameLayerScene::placeOf(const BaseEntity* entity) {
    if (!entity) return std::nullopt;
    const engine::Vec2 p = entity->getPosition();
    return EntityPlace{p.x, p.y, entity->bodySpeed() != 0.0f};
}
