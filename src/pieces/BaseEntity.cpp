#include "pieces/BaseEntity.h"

BaseEntity::BaseEntity(entity_type type, Field* f) : field(f), entityType(type) {}

// The body belongs to the world, which the layer destroys before it releases its children.
BaseEntity::~BaseEntity() = default;

void BaseEntity::stopBody() {
    if (body) body->SetAwake(false);
}

float BaseEntity::bodySpeed() const {
    return body ? body->GetLinearVelocity().Length() : 0.0f;
}

void BaseEntity::moveBodyTo(const b2Vec2& p) {
    if (body) body->SetTransform(p, body->GetAngle());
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
