#pragma once
// The physics contact listener of a connected match: the same hit sounds as on one device, and every
// solved touching contact handed to the connected layer, which keeps it only while its foul check is armed.
#include <box2d/box2d.h>

class BaseLayer;

class BluetoothContactListener : public b2ContactListener {
  public:
    explicit BluetoothContactListener(BaseLayer* layer) : layer(layer) {}

    /// Hit sounds, by the first fixture's entity type against the second's.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    /// ConnectedMatchLayer::pushCollision with (first entity, second entity).
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    BaseLayer* layer;  ///< not owned
};
