#include "pieces/BaseEntity.h"

#include <cstring>

BaseEntity::BaseEntity(entity_type type, Field* f) : field(f), entityType(type) {}

// The body belongs to the world, which the layer destroys before it releases its children.
BaseEntity::~BaseEntity() = default;

void BaseEntity::stopBody() {
    if (body) body->SetAwake(false);
}

float BaseEntity::bodySpeed() const {
    return body ? body->GetLinearVelocity().Length() : 0.0f;
}

namespace {
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

void BaseEntity::moveBodyTo(const b2Vec2& p) {
    if (!body) return;
    const float angle = body->GetAngle();
    const b2Vec2& at = body->GetPosition();
    // A sleeping body still exactly where this entity last placed it is not placed again: Box2D has
    // not moved it since (it moves only awake bodies, and a body that was awake without moving keeps
    // its sweep and broad-phase box as placing it leaves them), so placing it would change nothing
    // but cost a broad-phase check of its fixtures.
    if (!body->IsAwake() && placedBody_ == body && sameBits(p.x, at.x) && sameBits(p.y, at.y) &&
        sameBits(p.x, placedPosition_.x) && sameBits(p.y, placedPosition_.y) && sameBits(angle, placedAngle_))
        return;
    body->SetTransform(p, angle);
    placedBody_ = body;
    placedPosition_ = body->GetPosition();
    placedAngle_ = body->GetAngle();
}

engine::Sprite* BaseEntity::addShadow(engine::Node* layer, const std::string& picture) {
    engine::Sprite* shadow = engine::Sprite::create(picture);
    if (shadow) {
        shadow->setScale(getScaleX(), getScaleY());
        shadow->setPosition(getPosition());
        layer->addChild(shadow, 1);
    }
    if (getParent() == layer)
        layer->reorderChild(this, 2);
    else
        setLocalZOrder(2);
    return shadow;
}
