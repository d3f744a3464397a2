/*
 * Turns a drag on a disc into a Box2D impulse and keeps the disc's pictures on its body. A touch
 * is accepted by onTouchBegan according to the team's turn state, drawn as a pull by
 * helpTouchMoved, and released by onTouchEnded, which counts the move, applies the impulse through
 * helpTouchEnded and, in connected modes, sends the same flick to the other device. The pieces of
 * a team share touchedPieceIndex, so one disc at a time holds the touch. Between touches update
 * stops slow discs, picks the damping and manages the kicker rings. A disc without a team follows
 * simpler paths through the same handlers.
 */
#include "pieces/FieldPiece.h"

#include <algorithm>

#include <cmath>
#include <cstdio>

#include "config/GameModes.h"
#include "config/GameValues.h"
#include "config/Resources.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Touch.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Sprite.h"
#include "field/Field.h"
#include "framework/MessageDispatcher.h"
#include "host/MessageHandler.h"
#include "host/PeerProtocol.h"
#include "hud/MatchHudLayer.h"
#include "pieces/BallSprite.h"
#include "pieces/PullLine.h"
#include "rules/Turns.h"
#include "scenes/MatchLayer.h"

namespace {

/// Peer message codes of a local flick and of a chosen kicker.

/// The pull line's colour: white, 70 % opaque.
const engine::Color4F LINE_COLOUR(1.0f, 1.0f, 1.0f, 0.7f);
/// The pull line while dragged: dashes of this many points, each this thick (half width).
constexpr float PULL_DASH = 5.0f;
constexpr float PULL_DASH_RADIUS = 1.5f;
/// The first, solid pull line at the touch's start.
constexpr float PULL_START_RADIUS = 2.0f;
/// Degrees per radian, as the arrow's rotation uses it.
constexpr double DEGREES_PER_RADIAN = 57.295780181884766;
/// Seconds per full turn of the selection ring.
constexpr float RING_TURN_SECONDS = 5.0f;

using Turns::isFoulKicking;
using Turns::isKicking;
using Turns::isPlaying;
using Turns::isSelectingKicker;

/// Quick game or Bluetooth: the match is shared with another device. Read off the game mode alone, so
/// it also holds for a connected mode played on the pass-and-play layer.
bool isConnectedMode(const BaseLayer* layer) {
    return GameModes::isConnected(GameModes::of(layer ? layer->application : nullptr));
}

// Clamps before the cast because converting an out-of-range float to uint8_t is undefined: 300
// becomes 255 and -5 becomes 0.
uint8_t toOpacity(float opacity) {
    return static_cast<uint8_t>(engine::clampf(opacity, 0.0f, 255.0f));
}

// The caller must have counted the move already: with a limit of 3 and one move made, the display
// gets 2.
void showMovesLeft(SoccerTeam* team, int maxMoves) {
    if (team && team->layer && team->layer->getHud()) team->layer->getHud()->setMoves(maxMoves - team->moves);
}

}  // namespace

FieldPiece::FieldPiece(Field* f, int coat)
    : BaseEntity(FIELD_PIECE, f),
      coatId(coat),
      minSpeed(GameValues::FIELD_PIECE_MIN_SPEED),
      maxSpeed(GameValues::FIELD_PIECE_MAX_SPEED) {
    // Registered at construction, so the handlers can run before initPhysics; that is why they and
    // their helpers check body, team and the pictures for null.
    enableTouch();
}

// The listener goes with the node; the pictures are the layer's children.
FieldPiece::~FieldPiece() = default;

FieldPiece* FieldPiece::spriteWithImage(const std::string& path, int coat, Field* field) {
    return spriteWithImage(path, coat, nullptr, field);
}

FieldPiece* FieldPiece::spriteWithImage(const std::string& path, int coat, SoccerTeam* team, Field* field) {
    auto* piece = new FieldPiece(field, coat);
    if (!piece->init() || !piece->setTexture(path) || piece->getContentSize().height <= 0.0f) {
        piece->release();
        // Each failed step ends here, so a caller gets either a piece with a usable picture or
        // null, and the height is known to be above zero for the division below.
        return nullptr;
    }
    piece->team = team;
    piece->setScale(field->pieceDiameter / piece->getContentSize().height);
    piece->autorelease();
    return piece;
}

void FieldPiece::setPosition(const engine::Vec2& p) {
    engine::Sprite::setPosition(p);
    // The extra pictures are null until initPhysics creates them, and they are children of the
    // layer rather than of the disc, so each has to be moved by hand. The coat alone also takes
    // over the disc's rotation.
    if (coat) {
        coat->setPosition(p);
        coat->setRotation(getRotation());
    }
    if (reflection) reflection->setPosition(p);
    if (shadow) shadow->setPosition(p);
    if (selectionRing) selectionRing->setPosition(p);
    if (pullCircle) pullCircle->setPosition(p);
    if (pullArrow) pullArrow->setPosition(p);
}

void FieldPiece::setPositionInVexel(const engine::Vec2& p) {
    setPosition(p);
    moveBodyTo(field->getPosInVexel(p));
}

void FieldPiece::setPositionInDevice(const b2Vec2& p) {
    setPosition(field->getPosInDevice(p));
    moveBodyTo(p);
}

bool FieldPiece::isConflictingWithMe(BaseEntity* other) {
    if (!other || other == this || !body || !other->body) return false;
    const float d = (body->GetPosition() - other->body->GetPosition()).Length();
    if (other->getEntityType() == FIELD_PIECE) {
        auto* piece = static_cast<FieldPiece*>(other);
        // Two teams count as the same when their player matches, even if they are different
        // objects. If either piece has no team, the pointers are compared, so two teamless pieces
        // are on the same side.
        const bool sameTeam = team && piece->team ? team->player == piece->team->player : team == piece->team;
        // Same side and same index means the same piece, even when it is represented by another
        // object, so it cannot conflict with itself.
        if (sameTeam && piece->index == index) return false;
        // Twice one radius stands for the sum of both, which holds because initPhysics derives the
        // radius from the field's pieceDiameter alone.
        return d < 2.0f * piece->getVexelRadius();
    }
    if (other->getEntityType() == BALL)
        return d < static_cast<BallSprite*>(other)->getRadius() + getVexelRadius();
    return false;
}

void FieldPiece::initPhysics(BaseLayer* gameLayer) {
    team = nullptr;
    layer = gameLayer;
    initPhysics();
}

void FieldPiece::initPhysics(SoccerTeam* owner) {
    team = owner;
    layer = owner ? owner->layer : nullptr;
    initPhysics();
}

void FieldPiece::initPhysics() {
    // An existing body ends the call here, so calling again adds no second body or set of
    // pictures; the overloads have by then already replaced team and layer.
    if (!layer || !layer->getWorld() || body) return;

    bodyDef.type = b2_dynamicBody;
    bodyDef.allowSleep = true;
    bodyDef.userData.pointer = userDataPointer();
    bodyDef.position = field->getPosInVexel(getPosition());
    // The node is given maxPull, the same limit at which helpTouchMoved stops growing the circle
    // and arrow and calculateForce stops growing the force.
    lineNode = PullLine::create(PULL_DASH, PULL_DASH_RADIUS, LINE_COLOUR, field->maxPull);
    if (lineNode) layer->addChild(lineNode);
    body = layer->getWorld()->CreateBody(&bodyDef);

    circle.m_radius = field->getDistanceInVexel(field->pieceDiameter / 2.0f);
    fixtureDef.shape = &circle;
    fixtureDef.density = GameValues::FIELD_PIECE_DENSITY;
    fixtureDef.restitution = GameValues::FIELD_PIECE_RESTITUTION;
    fixtureDef.friction = GameValues::FIELD_PIECE_FRICTION;

    // Displayed height, not the picture's own: a disc shown 40 points high gets a shadow of 44 and
    // a ring of 50.
    const float discHeight = getContentSize().height * getScaleY();
    const engine::Vec2 at = getPosition();
    // Scales a picture so that its displayed height is `height` points.
    auto fitHeight = [](engine::Sprite* s, float height) {
        if (s && s->getContentSize().height > 0.0f) s->setScale(height / s->getContentSize().height);
    };

    pullCircle = engine::Sprite::create(Resources::FIELD_PIECE_PULL_CIRCLE);
    if (pullCircle) {
        pullCircle->setScale(0.4f);
        // The pull circle and arrow exist from the start but stay transparent until helpTouchBegan
        // shows them; that call also replaces the scale set here.
        pullCircle->setOpacity(0);
        pullCircle->setPosition(at);
        layer->addChild(pullCircle, 1);
    }
    shadow = engine::Sprite::create(Resources::FIELD_PIECE_SHADOW);
    if (shadow) {
        fitHeight(shadow, 1.1f * discHeight);
        shadow->setPosition(at);
        layer->addChild(shadow, 2);
    }
    pullArrow = engine::Sprite::create(Resources::FIELD_PIECE_PULL_ARROW);
    if (pullArrow) {
        pullArrow->setScale(0.4f);
        pullArrow->setOpacity(0);
        pullArrow->setPosition(at);
        layer->addChild(pullArrow, 0);
    }
    // The explicit z orders stack the parts from bottom to top: arrow 0, pull circle 1, shadow 2,
    // this disc 3, coat 4, reflection 5. Changing one alone can hide a part behind another.
    coat = engine::Sprite::create(Resources::getFieldPieceCoat(coatId));
    if (coat) {
        fitHeight(coat, discHeight);
        coat->setPosition(at);
        layer->addChild(coat, 4);
    }
    reflection = engine::Sprite::create(Resources::FIELD_PIECE_REFLECTION);
    if (reflection) {
        fitHeight(reflection, discHeight);
        reflection->setPosition(at);
        layer->addChild(reflection, 5);
    }
    selectionRing = engine::Sprite::create(Resources::FIELD_PIECE_SELECTION_RING);
    if (selectionRing) {
        fitHeight(selectionRing, 1.25f * discHeight);
        selectionRing->setOpacity(0);
        selectionRing->setPosition(at);
        runRingAnimation();
        layer->addChild(selectionRing);
    }
    if (getParent() == layer)
        layer->reorderChild(this, 3);
    else
        setLocalZOrder(3);

    // The fixture gets its own copy of the circle, so changing circle.m_radius afterwards affects
    // getVexelRadius but not collisions.
    body->CreateFixture(&fixtureDef);
    body->SetBullet(true);
}

void FieldPiece::enableTouch() {
    touchListener = engine::EventListenerTouchOneByOne::create();
    // A touch that onTouchBegan accepts is kept from listeners further down, so one finger does
    // not also drag something beneath the disc.
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    touchListener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    touchListener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener, this);
}

void FieldPiece::update(float) {
    if (!body || !isVisible()) return;

    const float speed = bodySpeed();
    // maxSpeed is no cap: above it the disc merely gets the normal damping, and from minSpeed up
    // to and including maxSpeed the strong one. The choice is made afresh each frame, so damping
    // set elsewhere on a moving disc does not last.
    if (speed < minSpeed) {
        stopBody();
    } else if (speed > maxSpeed) {
        body->SetLinearDamping(GameValues::NORMAL_LINEAR_DAMPING);
        body->SetAngularDamping(GameValues::NORMAL_ANGULAR_DAMPING);
    } else {
        body->SetLinearDamping(GameValues::STRONG_LINEAR_DAMPING);
        body->SetAngularDamping(GameValues::STRONG_ANGULAR_DAMPING);
    }
    setPositionInDevice(body->GetPosition());

    if (!team) return;
    // While a kicker is chosen the candidates' rings turn half transparent; the kicker's ring stands
    // still and fully visible; at all other times the rings are hidden.
    const bool selecting = isSelectingKicker(team);
    // This sets the rings of the whole team, and each visible piece with a body repeats it every
    // frame. The kicker's own ring is handled separately below.
    if (selecting) team->setNotTheKickerButtonsOpacity(125);
    if (isKicker) {
        if (selectionRing) {
            // Runs on each frame while this piece is the kicker, so the ring stays still until
            // isKicker is cleared and runRingAnimation is called again.
            selectionRing->stopActionByTag(RING_ACTION_TAG);
            selectionRing->setOpacity(255);
        }
    } else if (!selecting) {
        team->setNotTheKickerButtonsOpacity(0);
    }
}

// More than a query: a disc at or below minSpeed is stopped here, so asking can end its motion. At
// exactly minSpeed this stops it while update would let it roll on. A piece without a body counts
// as asleep.
bool FieldPiece::isSleeping() {
    if (!body) return true;
    if (bodySpeed() <= minSpeed) {
        stopBody();
        return true;
    }
    return !body->IsAwake();
}

float FieldPiece::getVexelRadius() const {
    return circle.m_radius;
}

// Fades the disc with its reflection, shadow and coat. The selection ring and pull pictures are
// left out because their opacity carries the state of play.
void FieldPiece::changeButtonOpacity(float opacity) {
    const uint8_t value = toOpacity(opacity);
    setOpacity(value);
    if (reflection) reflection->setOpacity(value);
    if (shadow) shadow->setOpacity(value);
    if (coat) coat->setOpacity(value);
}

// Only marks the drag as dead. Later moves are ignored, and onTouchEnded then skips the flick but
// still frees the team's touchedPieceIndex and resets the flag.
void FieldPiece::cancelTouch() {
    touchCancelled = true;
    hidePullVisuals();
}

void FieldPiece::hidePullVisuals() {
    if (lineNode) lineNode->clear();
    if (pullCircle) pullCircle->setOpacity(0);
    if (pullArrow) pullArrow->setOpacity(0);
}

void FieldPiece::runRingAnimation() {
    if (!selectionRing) return;
    // One rotation at a time: a ring restarted after a kick does not turn twice as fast.
    selectionRing->stopActionByTag(RING_ACTION_TAG);
    selectionRing->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // One turn of 360 degrees in 5 seconds, repeated without end, gives 72 degrees per second.
    auto* rotate = engine::RotateBy::create(RING_TURN_SECONDS, 360.0f);
    auto* repeat = engine::RepeatForever::create(rotate);
    repeat->setTag(RING_ACTION_TAG);
    ringRotation = rotate;
    ringRepeat = repeat;
    selectionRing->runAction(repeat);
}

// A piece without a team reports PLAYER_ONE, so SameTeam puts it on player one's side, unlike
// isConflictingWithMe, which compares the team pointers in that case.
SoccerTeam::PLAYERS FieldPiece::myTeamId() const {
    return team ? team->player : SoccerTeam::PLAYER_ONE;
}

bool FieldPiece::SameTeam(const FieldPiece* other) const {
    return other && myTeamId() == other->myTeamId();
}

// Grows linearly up to maxDistance and is constant beyond it: a pull of 50 with a maximum of 100
// gives half of the maximum force, and 100 or 150 both give all of it. A maxDistance of 0 takes
// the second return and is not divided by.
float FieldPiece::calculateForce(float distance, float maxDistance) {
    if (distance < maxDistance) return distance * GameValues::FIELD_PIECE_MAX_FORCE / maxDistance;
    return GameValues::FIELD_PIECE_MAX_FORCE;
}

// Tests the bounding box, so the corners outside the round disc count as a hit. The point is
// converted to layer coordinates only for a team piece in a connected mode.
bool FieldPiece::isTouchingMe(float x, float y) {
    engine::Vec2 p(x, y);
    if (team && team->layer && isConnectedMode(layer)) p = team->layer->convertToNodeSpace(p);
    return getBoundingBox().containsPoint(p);
}

// Sends the values helpTouchEnded stored for the local impulse, so it must run after that call and
// before onTouchEnded resets forceMultiplier.
void FieldPiece::sendImpulse() {
    MessageHandler::getInstance().sendMessageToAndroid(
        PeerProtocol::CMD_MOVE_BUTTON,
        PeerProtocol::moveButtonText(SoccerTeam::playerToInt(myTeamId()), index,
                                     b2Vec2(direction.x, direction.y), force, forceMultiplier));
}

engine::Vec2 FieldPiece::convertPoint(engine::Touch* touch) {
    engine::Vec2 p = touch->getLocation();
    if (team && team->layer) p.x = team->layer->convertToNodeSpace(p).x;
    return p;
}

// Returning true claims the touch, and only then do the moved and ended handlers follow. For a
// team piece, each accepted path leaves touchedPieceIndex set until the touch ends or is
// cancelled.
bool FieldPiece::onTouchBegan(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 loc = touch->getLocation();
    if (!isTouchingMe(loc.x, loc.y)) return false;

    if (!team) {
        // A teamless disc can be grabbed only at rest, and the isSleeping call also halts one that
        // is barely moving.
        if (!touchEnabled || !isSleeping()) return false;
        helpTouchBegan(touch);
        return true;
    }

    // An index of -1 means that no disc of the team is held, so a second finger cannot grab
    // another one during a drag.
    const bool candidate =
        touchEnabled && team->touchedPieceIndex == -1 &&
        (isPlaying(team) || isKicking(team) || isSelectingKicker(team) || isFoulKicking(team));
    if (!candidate) return false;
    team->touchedPieceIndex = index;

    if (isPlaying(team) && team->isSleeping()) {
        helpTouchBegan(touch);
        return true;
    }
    if (isKicking(team) && isKicker) {
        helpTouchBegan(touch);
        return true;
    }
    // Touching is enough to choose the kicker; no pull is started. The flag drives the ring in
    // update, while team->kicker lets others find the piece, so both are set together.
    if (isSelectingKicker(team)) {
        isKicker = true;
        team->kicker = this;
        if (isConnectedMode(layer)) {
            MessageHandler::getInstance().sendMessageToAndroid(
                PeerProtocol::CMD_KICKER_SELECTED,
                PeerProtocol::kickerSelectedText(SoccerTeam::playerToInt(myTeamId()), index));
            if (team->dispatcher) team->dispatcher->BroadCastMessage(Telegram::KICKER_SELECTED);
        }
        return true;
    }
    if (isFoulKicking(team) && isKicker) {
        helpTouchBegan(touch);
        return true;
    }
    // A playing team whose pieces still move, or a kick touched on a piece that is not the kicker.
    team->touchedPieceIndex = -1;
    return false;
}

void FieldPiece::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (touchCancelled) return;
    if (!team) {
        if (touchEnabled) helpTouchMoved(touch);
        return;
    }
    if (isPlaying(team) || ((isKicking(team) || isFoulKicking(team)) && isKicker)) helpTouchMoved(touch);
}

void FieldPiece::onTouchEnded(engine::Touch* touch, engine::Event*) {
    const engine::Vec2 loc = touch->getLocation();
    if (!touchCancelled) {
        if (!team) {
            if (touchEnabled && !isTouchingMe(loc.x, loc.y)) {
                helpTouchEnded(touch, GameValues::DEFAULT_FORCE_MULTIPLIER);
                touches += 1;
            }
        } else {
            // Lifting the finger on the disc cancels the flick.
            if (!isTouchingMe(loc.x, loc.y)) {
                // Counted before the branches below because showMovesLeft subtracts the team's
                // moves; counting later would leave the display one behind.
                team->moves += 1;
                if (isPlaying(team)) {
                    helpTouchEnded(touch, GameValues::DEFAULT_FORCE_MULTIPLIER);
                    touches += 1;
                    showMovesLeft(team, GameValues::MAX_MOVES_PER_TURN);
                } else if (isKicking(team)) {
                    helpTouchEnded(touch, GameValues::KICK_FORCE_MULTIPLIER);
                    team->kicks += 1;
                    if (isKicker) {
                        // Once the flag is gone, update no longer holds the ring still and
                        // visible. The rotation it had stopped has to be started again for the
                        // next choice of kicker.
                        isKicker = false;
                        runRingAnimation();
                    }
                    showMovesLeft(team, GameValues::MAX_MOVES_PER_PENAULTY);
                } else if (isFoulKicking(team)) {
                    helpTouchEnded(touch, GameValues::KICK_FORCE_MULTIPLIER);
                    if (isKicker) {
                        isKicker = false;
                        runRingAnimation();
                    }
                }
                // The local impulse has been applied by now, and the force, direction and
                // multiplier it used are still stored for sendImpulse.
                if (isConnectedMode(layer) && team->layer) {
                    team->layer->onLocalMoveStarted();
                    if (Turns::isShootingConnected(team)) {
                        sendImpulse();
                        showMovesLeft(team, GameValues::MAX_MOVES_PER_PENAULTY);
                    }
                    if (Turns::isPlayingConnected(team)) {
                        sendImpulse();
                        showMovesLeft(team, GameValues::MAX_MOVES_PER_TURN);
                    }
                }
            }
            // Foul detection sees only the contacts caused from now on.
            if (team->layer) team->layer->clearCollisions();
        }
    }

    // Reached on each release, whether the flick was made, dropped on the disc or cancelled, so
    // the next touch starts from a clean state.
    hidePullVisuals();
    touchCancelled = false;
    // Zero means that no multiplier is chosen. Left at its last value, a kick's multiplier would
    // also be used for the next ordinary flick.
    forceMultiplier = 0;
    if (team) team->touchedPieceIndex = -1;
}

// Ends the touch without an impulse, a counted move or a message, and halts the disc if it is
// moving.
void FieldPiece::onTouchCancelled(engine::Touch*, engine::Event*) {
    stopBody();
    hidePullVisuals();
    forceMultiplier = 0;
    touchCancelled = false;
    if (team) team->touchedPieceIndex = -1;
}

void FieldPiece::helpTouchBegan(engine::Touch* touch) {
    if (pullCircle) {
        // Opaque but of zero size, so the pictures appear only when the first move gives them a
        // scale.
        pullCircle->setScale(0.0f);
        pullCircle->setOpacity(255);
    }
    if (pullArrow) {
        pullArrow->setScale(0.0f);
        pullArrow->setOpacity(255);
    }
    if (lineNode) {
        lineNode->clear();
        lineNode->drawSegment(getPosition(), convertPoint(touch), PULL_START_RADIUS, LINE_COLOUR);
    }
}

void FieldPiece::helpTouchMoved(engine::Touch* touch) {
    const engine::Vec2 c = getPosition();
    const engine::Vec2 p = touch->getLocation();
    drawDashedLine(c, p);

    if (pullArrow) {
        pullArrow->setPosition(c);
        // The middle of the picture's right edge sits on the disc. A drag to the right gives an
        // angle of 0, so the arrow extends to the left, the way the disc will go.
        pullArrow->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
        const double angle = std::atan2(static_cast<double>(p.y - c.y), static_cast<double>(p.x - c.x));
        pullArrow->setRotation(static_cast<float>(-angle * DEGREES_PER_RADIAN));
    }
    float d = Field::calculateDistance(c, p);
    // Capped like the force, so dragging beyond maxPull enlarges neither the pictures nor the
    // shot.
    if (d >= field->maxPull) d = field->maxPull;
    // The circle's radius and the arrow's length both equal the pull: for d of 50 and pictures 200
    // wide, the scales are 0.5 and 0.25.
    if (pullCircle && pullCircle->getContentSize().width > 0.0f)
        pullCircle->setScale(2.0f * d / pullCircle->getContentSize().width);
    if (pullArrow && pullArrow->getContentSize().width > 0.0f)
        pullArrow->setScale(d / pullArrow->getContentSize().width);
}

void FieldPiece::drawDashedLine(const engine::Vec2& from, const engine::Vec2& to) {
    if (lineNode) lineNode->setDashes(from, to);
}

void FieldPiece::helpTouchEnded(engine::Touch* touch, float multiplier) {
    engine::AudioEngine::getInstance()->playEffect(Resources::SOUND_FIELD_PIECE_RELEASE, false, 1.0f, 0.0f,
                                                   1.0f);
    const engine::Vec2 d = touch->getLocation() - getPosition();
    // With a maxPull of 100, a drag of (30, -40) has length 50, so it gives half the maximum force
    // and the unit vector (0.6, -0.8); the impulse then points along (-0.6, 0.8).
    force = calculateForce(d.length(), field->maxPull);
    const engine::Vec2 unit = d.getNormalized();
    direction.Set(unit.x, unit.y);
    // A drill may have chosen the multiplier beforehand; it then keeps its own value.
    if (forceMultiplier == 0.0f) forceMultiplier = multiplier;
    if (body && body->GetType() == b2_dynamicBody) {
        // Screen and physics axes point the same way: the impulse goes opposite to the drag.
        const float strength = force * forceMultiplier;
        // Applied at the centre of mass, so the flick itself adds no spin. The final true wakes
        // the body; a sleeping disc would otherwise ignore the impulse.
        body->ApplyLinearImpulse(b2Vec2(-strength * direction.x, -strength * direction.y),
                                 body->GetWorldCenter(), true);
    }
}
