#pragma once
// The physics contact listener of a match on one device: a click or a kick sound when two bodies start
// touching, and every solved touching contact recorded into the layer's queue for the foul rule.
#include <box2d/box2d.h>

class PassAndPlayLayer;

class ContactListener : public b2ContactListener {
  public:
    explicit ContactListener(PassAndPlayLayer* layer) : layer(layer) {}

    /// Hit sounds, by the first fixture's entity type against the second's.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    /// Records (first entity, second entity) while the layer's foul check is armed.
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    PassAndPlayLayer* layer;  ///< the layer whose queue is filled; not owned
};
