/*
 * Turns Box2D callbacks into sounds when a contact begins and into entity pairs for the connected
 * layer once it is solved. It keeps no record of contacts itself.
 */
#include "connected/BluetoothContactListener.h"

#include "connected/ConnectedMatchLayer.h"
#include "pieces/BaseEntity.h"
#include "scenes/ContactListener.h"

namespace {

BaseEntity* entityOf(b2Fixture* fixture) {
    return fixture ? BaseEntity::fromBody(fixture->GetBody()) : nullptr;
}

}  // namespace

void BluetoothContactListener::BeginContact(b2Contact* contact) {
    // The sounds are the one-device listener's; it needs no layer for them.
    ContactListener sounds(nullptr);
    // A temporary listener is enough, as nothing has to survive from one contact to the next.
    sounds.BeginContact(contact);
}

// Box2D calls this in every step the contact is solved, so one lasting touch can push the same
// pair repeatedly.
void BluetoothContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) {
    auto* connected = dynamic_cast<ConnectedMatchLayer*>(layer);
    if (!contact || !connected || !contact->IsTouching()) return;
    BaseEntity* first = entityOf(contact->GetFixtureA());
    BaseEntity* second = entityOf(contact->GetFixtureB());
    if (!first || !second) return;
    connected->pushCollision(BaseLayer::Collision(first, second));
}
