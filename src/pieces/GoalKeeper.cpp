/*
 * Takes a goalkeeper from picture to physics body, then drives it frame by frame from its
 * joystick's deflection. Sprite, shadow and body each hold the position: setPosition moves the two
 * pictures, while the Vexel and Device setters move the body as well. The factory scales the
 * sprite first, because initPhysics reads the body's start position and box from that scaled
 * sprite. Until a body exists, update does nothing.
 */
#include "pieces/GoalKeeper.h"

#include "config/GameValues.h"
#include "config/Layout.h"
#include "config/Resources.h"
#include "engine/render/Sprite.h"
#include "pieces/Joystick.h"
#include "pieces/SoccerTeam.h"
#include "scenes/MatchLayer.h"

namespace {
/// Damping of the goalkeeper's body; equal to the strong damping of the other entities.
constexpr float KEEPER_LINEAR_DAMPING = 5.0f;
constexpr float KEEPER_ANGULAR_DAMPING = 10.0f;
}  // namespace

GoalKeeper::GoalKeeper(Field* f) : BaseEntity(GOAL_KEEPER, f) {
    joystick = Joystick::create();
    if (joystick) {
        // The joystick arrives autoreleased, so this reference keeps it alive until the
        // destructor, whether or not a layer has adopted it.
        joystick->retain();
        joystick->field = f;
        joystick->setVisible(false);
    }
}

GoalKeeper::~GoalKeeper() {
    if (joystick) joystick->release();
    joystick = nullptr;
}

GoalKeeper* GoalKeeper::spriteWithImage(const std::string& path, Field* field) {
    return spriteWithImage(path, nullptr, field);
}

GoalKeeper* GoalKeeper::spriteWithImage(const std::string& path, SoccerTeam* owner, Field* field) {
    auto* keeper = new GoalKeeper(field);
    // A picture with zero width or height is refused as well, because both sizes are divisors in
    // the scale below.
    if (!keeper->init() || !keeper->setTexture(path) || keeper->getContentSize().width <= 0.0f ||
        keeper->getContentSize().height <= 0.0f) {
        keeper->release();
        return nullptr;
    }
    keeper->team = owner;
    // Each axis has its own factor, so the picture may be stretched: 200 wide for a keeperWidth of
    // 50 gives 0.25.
    keeper->setScale(field->keeperWidth / keeper->getContentSize().width,
                     field->keeperHeight / keeper->getContentSize().height);
    keeper->autorelease();
    // Must follow setScale, since the area is shrunk by the scaled bounding box.
    keeper->setMovingArea(field->playArea);
    return keeper;
}

void GoalKeeper::setPosition(const engine::Vec2& p) {
    engine::Sprite::setPosition(p);
    if (shadow) shadow->setPosition(p);
}

void GoalKeeper::setPositionInVexel(const engine::Vec2& p) {
    setPosition(p);
    moveBodyTo(field->getPosInVexel(p));
}

void GoalKeeper::setPositionInDevice(const b2Vec2& p) {
    setPosition(field->getPosInDevice(p));
    moveBodyTo(p);
}

bool GoalKeeper::isConflictingWithMe(BaseEntity*) {
    return false;
}

void GoalKeeper::initPhysics(SoccerTeam* owner) {
    team = owner;
    // Without an owner the layer is null, and the overload returns before making a body.
    initPhysics(owner ? static_cast<BaseLayer*>(owner->layer) : nullptr);
}

void GoalKeeper::initPhysics(BaseLayer* layer) {
    // An existing body makes a repeated call do nothing, so no second fixture or shadow appears.
    if (!layer || !layer->getWorld() || body) return;

    bodyDef.userData.pointer = userDataPointer();
    bodyDef.type = b2_dynamicBody;
    bodyDef.position = field->getPosInVexel(getPosition());
    body = layer->getWorld()->CreateBody(&bodyDef);

    // The box is exactly the picture.
    const engine::Size size = getBoundingBox().size;
    // SetAsBox takes half-extents: a picture of 60 by 30 points passes 30 and 15, converted to
    // metres.
    box.SetAsBox(field->getDistanceInVexel(size.width / 2.0f), field->getDistanceInVexel(size.height / 2.0f));
    fixtureDef.shape = &box;
    fixtureDef.density = GameValues::GOAL_KEEPER_DENSITY;
    fixtureDef.restitution = GameValues::GOAL_KEEPER_RESTITUTION;
    fixtureDef.friction = GameValues::GOAL_KEEPER_FRICTION;

    if (joystick && !joystick->getParent()) layer->addChild(joystick, 10);

    shadow = addShadow(layer, Resources::GOAL_KEEPER_SHADOW);

    body->CreateFixture(&fixtureDef);
    body->SetBullet(true);
    body->SetLinearDamping(KEEPER_LINEAR_DAMPING);
    body->SetAngularDamping(KEEPER_ANGULAR_DAMPING);
}

void GoalKeeper::update(float) {
    if (!body) return;
    // Nobody steers: the goalkeeper stands still, even after being hit.
    if (!joystick || !joystick->active) {
        stopBody();
        return;
    }
    engine::Vec2 v;
    if (joystick->isVisible()) v = joystick->velocity * GameValues::GOAL_KEEPER_MAX_SPEED;
    // Up to GOAL_KEEPER_MAX_SPEED screen points a frame, whatever the frame time.
    engine::Vec2 p = field->getPosInDevice(body->GetPosition()) + v;
    // Each axis is clamped separately, so a goalkeeper pressed against one edge can still slide
    // along it.
    p.x = engine::clampf(p.x, movingArea.getMinX(), movingArea.getMaxX());
    p.y = engine::clampf(p.y, movingArea.getMinY(), movingArea.getMaxY());
    setPositionInVexel(p);
}

void GoalKeeper::resetPosition(Field::Side side) {
    setPositionInVexel(field->getGoalKeeperStartingPos(side));
}

void GoalKeeper::setMovingArea(const engine::Rect& r) {
    const float margin = r.size.width * Layout::RATIO__GOAL_INNER_AREA_WIDTH_TO_GOAL_INNER_AREA_PADDING;
    movingArea = field->getBounds(r, getBoundingBox().size, margin);
}

void GoalKeeper::updateBody() {
    setPositionInVexel(getPosition());
}

void GoalKeeper::changeButtonOpacity(float opacity) {
    // Clamped before the cast, as a float outside the range of uint8_t has no defined conversion;
    // 300 becomes 255.
    const auto value = static_cast<uint8_t>(engine::clampf(opacity, 0.0f, 255.0f));
    setOpacity(value);
    if (shadow) shadow->setOpacity(value);
}
