#pragma once
// Common base of everything on the pitch that has a rigid body: an engine sprite that owns one body of
// the physics world and knows the field it stands on. Every body's user data is its entity.
#include <cstdint>
#include <string>

#include <box2d/box2d.h>

#include "engine/base/Types.h"
#include "engine/render/Sprite.h"

class Field;

class BaseEntity : public engine::Sprite {
  public:
    /// What kind of entity a body belongs to; the contact recording tells bodies apart by it.
    enum entity_type {
        FIELD_PIECE = 0,   ///< FieldPiece and BluetoothButtonSprite
        BALL = 1,          ///< BallSprite
        GOAL_KEEPER = 2,   ///< GoalKeeper
        FIELD_ENTITY = 3,  ///< FieldEntity: the walls and goal posts of the ground body
    };

    BaseEntity(entity_type type, Field* field);
    ~BaseEntity() override;

    /// Places the sprite and everything drawn with it (shadows, rings) at p, screen points. The body is
    /// not touched.
    using engine::Sprite::setPosition;
    void setPosition(const engine::Vec2& p) override = 0;
    /// Takes screen points: setPosition(p), then moves the body to the matching metres, keeping its angle.
    virtual void setPositionInVexel(const engine::Vec2& p) = 0;
    /// Takes physics metres: setPosition of the matching screen point, then moves the body to p.
    virtual void setPositionInDevice(const b2Vec2& p) = 0;
    /// Whether the other entity overlaps this one (used when pieces are placed for restarts).
    virtual bool isConflictingWithMe(BaseEntity* other) = 0;

    entity_type getEntityType() const { return entityType; }

    /// Stops the body at once, as Box2D does for a body set not awake: awake flag cleared, sleep time,
    /// velocities, force and torque zeroed. Nothing without a body.
    void stopBody();
    /// Speed of the body, metres per second; 0 without a body.
    float bodySpeed() const;
    /// Moves the body to p (metres) keeping its angle; nothing without a body.
    void moveBodyTo(const b2Vec2& p);
    /// Adds a shadow from `picture` to `layer`, with this entity's scale and position, at z order 1, and
    /// puts this entity at z order 2 above it (reordered on the layer when already its child). Null, and
    /// only the entity's z order set, when the picture cannot be loaded.
    engine::Sprite* addShadow(engine::Node* layer, const std::string& picture);

    /// The entity stored as a body's user data, null for a body without one. Bodies store their entity
    /// as reinterpret_cast<uintptr_t>(static_cast<BaseEntity*>(entity)).
    static BaseEntity* fromBody(b2Body* b) {
        return b ? reinterpret_cast<BaseEntity*>(b->GetUserData().pointer) : nullptr;
    }
    /// The value to store in b2BodyDef::userData.pointer for this entity.
    uintptr_t userDataPointer() { return reinterpret_cast<uintptr_t>(static_cast<BaseEntity*>(this)); }

    Field* field = nullptr;        ///< the pitch; not owned
    b2Body* body = nullptr;        ///< owned by the physics world; null until initPhysics
    b2BodyDef bodyDef;             ///< Box2D defaults until initPhysics fills it
    b2FixtureDef fixtureDef;       ///< Box2D defaults until initPhysics fills it
    const entity_type entityType;  ///< fixed at construction

  private:
    /// The body and transform of the last moveBodyTo that reached Box2D.
    const b2Body* placedBody_ = nullptr;
    b2Vec2 placedPosition_{0.0f, 0.0f};
    float placedAngle_ = 0.0f;
};
