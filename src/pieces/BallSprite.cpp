/*
 * Builds the ball sprite, gives it a Box2D circle and keeps picture, shadow and body at one place
 * in two unit systems. Creation only sets the picture and scale; initPhysics must follow once the
 * ball is on its layer, because it makes the body and the shadow. During play update carries the
 * body's place to the sprite, whereas resetPosition and setGoalKickPosition go the other way, from
 * screen points to the body. Both ways end in setPosition and moveBodyTo.
 */
#include "pieces/BallSprite.h"

#include <cassert>

#include "config/GameValues.h"
#include "config/Resources.h"
#include "engine/render/Sprite.h"
#include "field/Field.h"
#include "framework/Telegram.h"
#include "pieces/FieldPiece.h"
#include "pieces/SoccerTeam.h"
#include "rules/Turns.h"
#include "scenes/MatchLayer.h"

BallSprite::BallSprite(Field* f)
    : BaseEntity(BALL, f),
      minSpeed(GameValues::FIELD_PIECE_MIN_SPEED),
      stateMachine(std::make_unique<StateMachine<BallSprite>>(this)) {}

BallSprite::~BallSprite() = default;

BallSprite* BallSprite::spriteWithImage(const std::string& path, Field* field, MatchLayer* match) {
    auto* ball = new BallSprite(field);
    ball->matchLayer = match;
    if (!ball->init() || !ball->setTexture(path) || ball->getContentSize().height <= 0.0f) {
        ball->release();
        return nullptr;
    }
    // A field diameter of 20 and a picture 80 high give a scale of 0.25; the height check above
    // keeps this from dividing by zero.
    ball->setScale(field->ballDiameter / ball->getContentSize().height);
    ball->autorelease();
    return ball;
}

void BallSprite::initPhysics(BaseLayer* layer) {
    assert(layer && layer->getWorld() && "the ball's layer needs its world first");
    assert(!body && "the ball's body exists already");
    if (!layer || !layer->getWorld() || body) return;

    bodyDef.userData.pointer = userDataPointer();
    bodyDef.type = b2_dynamicBody;
    bodyDef.allowSleep = true;
    bodyDef.position = field->getPosInVexel(getPosition());
    body = layer->getWorld()->CreateBody(&bodyDef);

    // The physical ball is exactly as wide as its picture.
    circle.m_radius = field->getDistanceInVexel(getContentSize().width * getScaleX() / 2.0f);

    fixtureDef.shape = &circle;
    fixtureDef.density = GameValues::BALL_DENSITY;
    fixtureDef.restitution = GameValues::BALL_RESTITUTION;
    fixtureDef.friction = GameValues::BALL_FRICTION;

    shadow = addShadow(layer, Resources::BALL_SHADOW);

    // Box2D clones the shape here, so a later change to circle.m_radius would alter getRadius but
    // not what the ball collides with.
    body->CreateFixture(&fixtureDef);
    // A bullet gets continuous collision against other dynamic bodies too, so a fast ball does not
    // tunnel through a disc between two steps.
    body->SetBullet(true);
    body->SetLinearDamping(GameValues::STRONG_LINEAR_DAMPING);
    body->SetAngularDamping(GameValues::STRONG_ANGULAR_DAMPING);
}

void BallSprite::update(float) {
    if (!body || !isVisible()) return;
    // A ball slower than minSpeed is stopped dead, so the ball states can read "at rest" off the body.
    if (bodySpeed() < minSpeed) stopBody();
    setPositionInDevice(body->GetPosition());
}

void BallSprite::resetPosition() {
    setPositionInVexel(field->getBallStartingPos());
}

void BallSprite::setGoalKickPosition() {
    MatchLayer* layer = getMatchLayer();
    if (!layer) return;
    const engine::Rect& left = field->outerAreaRect[Field::LEFT];
    const engine::Rect& right = field->outerAreaRect[Field::RIGHT];
    // The field-side corner of the large box in front of the waiting team's goal: upper on the left,
    // lower on the right.
    const engine::Vec2 a(left.getMaxX(), left.getMaxY());
    const engine::Vec2 b(right.getMinX(), right.getMinY());
    const bool first = layer->isFirstPeriod();
    // The corners swap after the first period: while team1 waits, the ball goes to a in the first
    // period and to b afterwards, and for team2 it is the reverse.
    if (Turns::isWaiting(layer->team1)) {
        setPositionInVexel(first ? a : b);
    } else if (Turns::isWaiting(layer->team2)) {
        setPositionInVexel(first ? b : a);
    }
}

float BallSprite::getRadius() const {
    return circle.m_radius;
}

void BallSprite::setPosition(const engine::Vec2& p) {
    engine::Sprite::setPosition(p);
    if (shadow) shadow->setPosition(p);
}

void BallSprite::setPositionInVexel(const engine::Vec2& p) {
    setPosition(p);
    moveBodyTo(field->getPosInVexel(p));
}

void BallSprite::setPositionInDevice(const b2Vec2& p) {
    setPosition(field->getPosInDevice(p));
    moveBodyTo(p);
}

bool BallSprite::isConflictingWithMe(BaseEntity* other) {
    if (!other || other->getEntityType() != FIELD_PIECE || !body || !other->body) return false;
    auto* piece = static_cast<FieldPiece*>(other);
    const float d = (body->GetPosition() - other->body->GetPosition()).Length();
    // Strictly less, so a disc that just touches the ball is no conflict.
    return d < piece->getVexelRadius() + getRadius();
}

bool BallSprite::HandleMessage(const Telegram& telegram) {
    return stateMachine ? stateMachine->HandleMessage(telegram) : false;
}
