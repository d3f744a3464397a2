/*
 * Runs the part of a match that its variants share: building the HUD, buttons, teams and ball,
 * stepping the simulation, and halting and resuming play. Each frame steps the physics world
 * first, then updates the ball and teams, then runs their state machines, and checks for fouls
 * last. The foul helpers read the contact queue, choose a kicker and clear the field around it.
 * Teams and ball may be missing while the layer is being built, so much of the code tests for them
 * before use.
 */
#include "scenes/MatchLayer.h"

#include <array>
#include <cmath>
#include <utility>

#include "animations/AnimationDrawer.h"
#include "animations/SchedulerAnimation.h"
#include "config/GameValues.h"
#include "config/GlobalResources.h"
#include "config/Resources.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/cache/SpriteFrameCache.h"
#include "engine/input/MenuItemImage.h"
#include "host/HostBridge.h"
#include "hud/MatchHudLayer.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/SoccerTeam.h"
#include "rules/FloatingMenu.h"
#include "rules/Flow.h"
#include "scenes/GameSnapshot.h"

namespace {

/// Tags of the two floating buttons (and of their menus).
constexpr int KICK_BUTTON_TAG = 1;
constexpr int CONFIRM_BUTTON_TAG = 2;
/// Where pieces wait off the field during a foul kick, screen points.
const engine::Vec2 OFF_FIELD(-500.0f, -500.0f);
/// How far in from the end line a piece pushed out of a goal box lands, in piece radii.
constexpr float BOX_EXIT_RADII = 1.1f;
/// 2^-31: turns a 31-bit random value into [0, 1).
constexpr double RANDOM_TO_UNIT = 1.0 / 2147483648.0;

/// Calls `visit` on every piece of team 1 in index order, then on every piece of team 2.
template <typename Visit>
void forEachPiece(SoccerTeam* team1, SoccerTeam* team2, Visit visit) {
    // A missing team or an empty slot is skipped, so callers get non-null pieces and need no check
    // of their own.
    for (SoccerTeam* team : {team1, team2}) {
        if (!team) continue;
        for (int i = 0; i < GameValues::NUM_FIELD_PIECES; ++i)
            if (FieldPiece* piece = team->getButton(i)) visit(piece);
    }
}

}  // namespace

MatchLayer::MatchLayer() = default;
MatchLayer::~MatchLayer() = default;

// The order matters: the base init creates the field and dispatcher used below, both teams must
// exist before each learns its opponent, and the ball is created last. A false return means that
// the layer is incomplete and must not be played.
bool MatchLayer::init() {
    if (!BaseLayer::init()) return false;
    // Without an application, properties() would hand back an empty record, and the match would be
    // built from blank settings.
    if (!application) return false;

    kickAllowed = true;
    foulCheckArmed = true;
    // Starts the frame update and the one-second timer while the layer is still being built.
    unPauseGame();

    engine::AudioEngine::getInstance()->playBackgroundMusic(Resources::SOUND_BACKGROUND_MUSIC, true);

    const GameProperties& record = properties();

    hud = MatchHudLayer::create();
    if (hud) {
        hud->draw(hudRect, record.gameMode);
        hud->setPlayerName(record.firstPlayerName, Field::LEFT);
        hud->setPlayerPicture(record.firstPlayerPicturePath, Field::LEFT);
        hud->setTeam(record.theme, Field::LEFT, record.firstTeamId, record.firstUniformId);
        hud->setPlayerName(record.secondPlayerName, Field::RIGHT);
        hud->setPlayerPicture(record.secondPlayerPicturePath, Field::RIGHT);
        hud->setTeam(record.theme, Field::RIGHT, record.secondTeamId, record.secondUniformId);
        addChild(hud);
    }

    kickMenu = FloatingMenu::create(Telegram::KICK, KICK_BUTTON_TAG, this, field.get());
    kickButton =
        engine::MenuItemImage::create(Resources::FLOATING_BUTTON_KICK, Resources::FLOATING_BUTTON_KICK);
    addButton(kickButton, kickMenu, KICK_BUTTON_TAG);

    confirmMenu = FloatingMenu::create(Telegram::GOALKEEPER_READY, CONFIRM_BUTTON_TAG, this, field.get());
    confirmButton =
        engine::MenuItemImage::create(Resources::FLOATING_BUTTON_CONFIRM, Resources::FLOATING_BUTTON_CONFIRM);
    // Only the kick button starts out visible; the confirm button is hidden before its menu joins
    // the layer.
    if (confirmButton) confirmButton->setVisible(false);
    addButton(confirmButton, confirmMenu, CONFIRM_BUTTON_TAG);

    if (animationDrawer) animationDrawer->addGoalSprites();

    initTeams();
    // The formation and opponent set-up below dereferences both teams.
    if (!team1 || !team2) return false;
    team1->resetFormation(true);
    team1->opponentPlayer = team2->player;
    team2->resetFormation(true);
    team2->opponentPlayer = team1->player;

    initBall();
    return ball != nullptr;
}

void MatchLayer::update(float dt) {
    // Goal and warning animations play on while the match is paused. A period's banner and whistle
    // wait for the end of a player's pause (one made before the kick-off holds the kick-off's): they play
    // on the resume, not behind the pause screen.
    if (animationScheduler && !isPausedByUser()) animationScheduler->execute(animationDrawer.get());
    if (paused) return;

    // Contacts are solved inside this call, so contact callbacks run here, before any entity
    // update or state machine of the same frame.
    world->Step(dt, GameValues::MATCH_VELOCITY_ITERATIONS, GameValues::MATCH_POSITION_ITERATIONS);

    if (ball) ball->update(dt);
    if (team1) team1->update(dt);
    if (team2) team2->update(dt);

    if (ball) ball->getFSM()->Update();
    if (team1) team1->getFSM()->Update();
    if (team2) team2->getFSM()->Update();

    engine::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();

    // Runs after the step and the state machines, so the check sees the contacts recorded in this
    // frame too.
    if (foulCheckArmed) handleFault();
}

// An incomplete match counts as not sleeping, so nothing that waits for rest goes ahead. A ball
// without a body does not hold the result back.
bool MatchLayer::isGameSleeping() {
    if (!team1 || !team2 || !ball) return false;
    return team1->isSleeping() && team2->isSleeping() && !(ball->body && ball->body->IsAwake());
}

void MatchLayer::showStatisticsActivityFromJava() {
    if (!team1 || !team2) return;
    // The values are positional: six for each team, team 1 in slots 0 to 5 and team 2 in slots 6
    // to 11. Team 2's goals, for example, land in slot 7. Reordering the lines below changes what
    // the host receives.
    std::array<int, 12> values{};
    int i = 0;
    for (const SoccerTeam* team : {team1, team2}) {
        values[i++] = team->coatId;
        values[i++] = team->goals;
        values[i++] = team->touchStatistics();
        values[i++] = team->kicksStatistics();
        values[i++] = team->faultStatistics();
        values[i++] = team->uniformId;
    }
    // The second argument is true as long as the second period has not ended.
    hostBridge().showStatistics(values, !matchEnded);
}

// Stops the one-second timer but leaves the frame update scheduled, so update() can still play
// animations while the simulation is skipped. haltGame is the stronger stop.
void MatchLayer::pauseGame() {
    BaseLayer::pauseGame();
    unschedule("timeGame");
}

void MatchLayer::unPauseGame() {
    BaseLayer::unPauseGame();
    // The key must match the one pauseGame unschedules, or the timer would run on through a pause.
    schedule([this](float dt) { timeGame(dt); }, 1.0f, "timeGame");
    scheduleUpdate();
}

// Stops the match completely: the touch in progress is cancelled, both team timers pause, pieces
// refuse touches, the buttons and music go, and the frame update is unscheduled as well. From then
// on update() no longer plays queued animations.
void MatchLayer::haltGame() {
    // An index of -1 means that the team has no touched piece.
    if (team1 && team1->touchedPieceIndex != -1) {
        if (FieldPiece* piece = team1->getButton(team1->touchedPieceIndex)) piece->cancelTouch();
    } else if (team2 && team2->touchedPieceIndex != -1) {
        if (FieldPiece* piece = team2->getButton(team2->touchedPieceIndex)) piece->cancelTouch();
    }
    if (team1) team1->pauseTimer();
    if (team2) team2->pauseTimer();
    setPhysicsEnabledAllButtons(false);
    if (kickButton) kickButton->setVisible(false);
    if (confirmButton) confirmButton->setVisible(false);
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
    unscheduleUpdate();
    pauseGame();
}

// Undoes the touch lock, the music pause and the stopped frame update of haltGame. The hidden
// buttons and the paused team timers are not restored in this body.
void MatchLayer::resumeGame() {
    setPhysicsEnabledAllButtons(true);
    engine::AudioEngine::getInstance()->resumeBackgroundMusic();
    unPauseGame();
}

// Timer callback that draws a random direction for the goalkeeper's clearance and leaves the shot
// itself to shootClearance. It does nothing during the break or when the ball has no body.
void MatchLayer::applyGKShoot(float) {
    if (Flow::isBreakTime(stateMachine.get())) return;
    if (!ball || !ball->body) return;

    engine::Random::seedFromTime();
    // The first random value sets the slope and the second the side. A first value of 1073741824
    // gives u = 0.5.
    const float u = float(double(engine::Random::rand()) * RANDOM_TO_UNIT);
    const bool downwards = engine::Random::rand() % 2 == 1;
    shootClearance(u, downwards);
}

// Takes its random inputs as parameters, so the same u and direction give the same shot for the
// same ball and field. The pull is a fixed twentieth of maxPull along the field, plus u times that
// across it. With maxPull 200 and u 0.5 the pull is (10, 5), about 11.18 long, and the direction
// becomes roughly (0.894, 0.447).
void MatchLayer::shootClearance(float u, bool downwards) {
    if (!ball || !ball->body) return;
    const float maxPull = field->maxPull;
    float along = maxPull / 20.0f;
    float across = along * u;
    if (downwards) across = -across;

    // Up to 45 degrees off the field's length, up or down.
    const float length = std::sqrt(along * along + across * across);
    // Guards the division: a pull of practically zero length has no direction to normalise.
    if (length >= 1.1920929e-7f) {
        along /= length;
        across /= length;
    }
    // The force comes from the pull's length before normalising, so a steeper shot has a slightly
    // longer pull.
    float force = FieldPiece::calculateForce(length, maxPull);
    // Away from the goal the ball lies at.
    if (Field::isPosInsideRect(ball->getPosition(),
                               field->getFieldAreaRect(Field::GOAL_INNER_AREA, Field::RIGHT)))
        force = -force;
    // The impulse acts at the body's position, and the final true wakes a sleeping ball, which
    // would otherwise ignore it. A negative force reverses both components, so at the right goal
    // the sideways direction flips too.
    ball->body->ApplyLinearImpulse(b2Vec2(force * along, force * across), ball->body->GetPosition(), true);
}

void MatchLayer::timeGame(float) {}

void MatchLayer::resumeGameAnimationGoal(float) {
    resumeGame();
}

void MatchLayer::onLocalMoveStarted() {
    moveStarted = true;
}

// The layer and dispatcher are set before the team adds its pieces and creates its bodies. A null
// manager only skips the registration.
void MatchLayer::addTeam(SoccerTeam* team, EntityManager* manager) {
    if (!team) return;
    team->layer = this;
    team->dispatcher = messageDispatcher.get();
    team->addMe();
    team->initPhysics();
    addChild(team);
    if (manager) manager->registerEntity(team);
}

// Takes ownership of firstState and passes it to the ball's state machine. If the sprite cannot be
// created, ball stays null, which init reports as failure.
void MatchLayer::addBall(EntityManager* manager, std::unique_ptr<State<BallSprite>> firstState) {
    ball = BallSprite::spriteWithImage(Resources::BALL, field.get(), this);
    if (!ball) return;
    addChild(ball);
    ball->initPhysics(this);
    ball->setPositionInVexel(field->getBallStartingPos());
    ball->getFSM()->SetInitialState(std::move(firstState));
    if (manager) manager->ball = ball;
}

// Sets both halves of the kicker record, the flag on the piece and the pointer in its team. An
// earlier kicker's flag is not cleared here.
void MatchLayer::pickOneKicker(FieldPiece* piece) {
    if (!piece || !piece->team) return;
    piece->isKicker = true;
    if (piece->team->player == SoccerTeam::PLAYER_ONE) {
        if (team1) team1->kicker = piece;
    } else if (piece->team->player == SoccerTeam::PLAYER_TWO) {
        if (team2) team2->kicker = piece;
    }
}

void MatchLayer::positioningButtonsForFault() {
    forEachPiece(team1, team2, [](FieldPiece* piece) {
        if (!piece->isKicker) piece->setPositionInVexel(OFF_FIELD);
    });
}

// Judges only the oldest contact and leaves it in the queue. If a piece touches the ball first and
// an opponent afterwards, the head is the ball contact and the result is false. On false both
// output pointers are null.
bool MatchLayer::foulAtHeadOfContacts(bool (*isMoving)(const SoccerTeam*), FieldPiece*& offender,
                                      FieldPiece*& victim) const {
    offender = nullptr;
    victim = nullptr;
    if (collisions.empty()) return false;
    const Collision head = collisions.front();
    if (!head.first || !head.second) return false;
    if (head.first->getEntityType() != BaseEntity::FIELD_PIECE ||
        head.second->getEntityType() != BaseEntity::FIELD_PIECE)
        return false;
    // The casts rely on the entity type test just above.
    auto* a = static_cast<FieldPiece*>(head.first);
    auto* b = static_cast<FieldPiece*>(head.second);
    if (!a->team || !b->team || a->SameTeam(b)) return false;
    // Contact order does not say who ran into whom, so the offender is the piece whose team is
    // moving. If isMoving accepts both teams, the first entity is blamed.
    if (isMoving(a->team)) {
        offender = a;
        victim = b;
    } else if (isMoving(b->team)) {
        offender = b;
        victim = a;
    }
    return offender != nullptr;
}

// Needs a non-null offender and victim, as foulAtHeadOfContacts gives on true, and both teams. The
// victim must become kicker first, because positioningButtonsForFault sends every piece without
// the kicker flag off the field.
void MatchLayer::setUpFoulKick(FieldPiece* offender, FieldPiece* victim) {
    pickOneKicker(victim);
    offender->team->resetKicker();
    positioningButtonsForFault();
    team1->forceSleep();
    team2->forceSleep();
}

void MatchLayer::announceFoul() {
    if (animationDrawer)
        animationDrawer->warningAnimation(GlobalResources::getResource(GlobalResources::TEXT_FOUL));
    engine::AudioEngine::getInstance()->playEffect(Resources::SOUND_WHISTLE, false, 1.0f, 0.0f, 1.0f);
}

// Changes only whether pieces accept touches; their bodies stay in the simulation.
void MatchLayer::setPhysicsEnabledAllButtons(bool enabled) {
    forEachPiece(team1, team2, [enabled](FieldPiece* piece) { piece->touchEnabled = enabled; });
}

void MatchLayer::clearCollisions() {
    // Popped rather than swapped with a new queue: the queue keeps its storage for the next contacts.
    while (!collisions.empty()) collisions.pop();
}

// Anything Flow does not count as the second period gives true.
bool MatchLayer::isFirstPeriod() const {
    return !Flow::isSecondPeriod(stateMachine.get());
}

// Pushes pieces out of both goal boxes, testing the outer area despite the method's name. The
// body's centre decides, so a piece that merely overlaps the edge stays.
void MatchLayer::verifyAndAdjustButtonsInInnerArea() {
    const engine::Rect left = field->getFieldAreaRect(Field::GOAL_OUTER_AREA, Field::LEFT);
    const engine::Rect right = field->getFieldAreaRect(Field::GOAL_OUTER_AREA, Field::RIGHT);
    forEachPiece(team1, team2, [&](FieldPiece* piece) {
        if (!piece->body) return;
        const engine::Vec2 centre = field->getPosInDevice(piece->body->GetPosition());
        if (Field::isPosInsideRect(centre, left))
            moveLeftInnerAreaButton(piece);
        else if (Field::isPosInsideRect(centre, right))
            moveRightInnerAreaButton(piece);
    });
}

namespace {

/// Moves `piece` to `spot` unless another piece or the ball would overlap it there; then it goes back
/// to where it was.
void moveToFreeSpot(FieldPiece* piece, const engine::Vec2& spot, SoccerTeam* team1, SoccerTeam* team2,
                    BallSprite* ball) {
    // The piece is moved first because the overlap tests look at the piece itself. Once it has
    // been put back, later iterations test it at its old place, and a further hit just sets that
    // place again.
    const engine::Vec2 before = piece->getPosition();
    piece->setPositionInVexel(spot);
    forEachPiece(team1, team2, [&](FieldPiece* other) {
        const bool pieceInTheWay = other->isConflictingWithMe(piece);
        const bool ballInTheWay = ball && ball->isConflictingWithMe(piece);
        if (pieceInTheWay || ballInTheWay) piece->setPositionInVexel(before);
    });
}

}  // namespace

void MatchLayer::moveLeftInnerAreaButton(FieldPiece* piece) {
    if (!piece) return;
    const engine::Rect box = field->getFieldAreaRect(Field::GOAL_OUTER_AREA, Field::LEFT);
    // The radius is converted to screen units to match the box. With a left edge at 100 and a
    // radius of 20, the piece lands at x = 122.
    const float radius = field->getDistanceInDevice(piece->getVexelRadius());
    // On the box's upper edge, next to the end line: the piece is no longer strictly inside.
    moveToFreeSpot(piece, engine::Vec2(box.getMinX() + BOX_EXIT_RADII * radius, box.getMaxY()), team1, team2,
                   ball);
}

// Mirror image of the left side, measured inwards from the right edge: an edge at 700 and a radius
// of 20 give x = 678.
void MatchLayer::moveRightInnerAreaButton(FieldPiece* piece) {
    if (!piece) return;
    const engine::Rect box = field->getFieldAreaRect(Field::GOAL_OUTER_AREA, Field::RIGHT);
    const float radius = field->getDistanceInDevice(piece->getVexelRadius());
    moveToFreeSpot(piece, engine::Vec2(box.getMaxX() - BOX_EXIT_RADII * radius, box.getMaxY()), team1, team2,
                   ball);
}

void MatchLayer::fillSnapshot(GameSnapshot& out) const {
    BaseLayer::fillSnapshot(out);
    // Creating the section marks the snapshot as a match, even if the teams, ball or HUD are
    // missing and their own entries stay empty.
    MatchSnapshot& match = out.match.emplace();
    match.foulCheckArmed = foulCheckArmed;
    match.kickAllowed = kickAllowed;
    match.collisions = collisions.size();
    match.kickButtonVisible = kickButton && kickButton->isVisible();
    match.confirmButtonVisible = confirmButton && confirmButton->isVisible();
    if (team1) match.team1 = snapshotOf(*team1);
    if (team2) match.team2 = snapshotOf(*team2);
    if (ball) match.ball = snapshotOf(*ball);
    if (hud) match.hud = snapshotOf(*hud);
}
