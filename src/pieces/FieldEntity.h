#pragma once
// The pitch itself as an entity: the user data of the ground body that carries the walls and goal posts,
// so that contacts with them carry the type FIELD_ENTITY. No picture and no body of its own.
#include "pieces/BaseEntity.h"

class FieldEntity : public BaseEntity {
  public:
    explicit FieldEntity(Field* f) : BaseEntity(FIELD_ENTITY, f) {}

    using BaseEntity::setPosition;
    void setPosition(const engine::Vec2&) override {}
    void setPositionInVexel(const engine::Vec2&) override {}
    void setPositionInDevice(const b2Vec2&) override {}
    bool isConflictingWithMe(BaseEntity*) override { return false; }
    void update(float) override {}
};
