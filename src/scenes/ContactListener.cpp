/*
 * Turns Box2D contact callbacks into hit sounds and into a record of which entities touched. Both
 * callbacks resolve the two fixtures to entities first and drop the contact if either has none.
 * Sounds are played at the start of a touch, while pairs are handed to the layer after each solve,
 * to be judged later.
 */
#include "scenes/ContactListener.h"

#include "config/Resources.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "pieces/BaseEntity.h"
#include "scenes/PassAndPlayLayer.h"

namespace {

// Null for a missing fixture or when the body yields no entity; both callers test for that.
BaseEntity* entityOf(b2Fixture* fixture) {
    return fixture ? BaseEntity::fromBody(fixture->GetBody()) : nullptr;
}

void playOnce(const std::string& sound) {
    engine::AudioEngine::getInstance()->playEffect(sound, false, 1.0f, 0.0f, 1.0f);
}

}  // namespace

void ContactListener::BeginContact(b2Contact* contact) {
    if (!contact || !contact->IsTouching()) return;
    BaseEntity* first = entityOf(contact->GetFixtureA());
    BaseEntity* second = entityOf(contact->GetFixtureB());
    if (!first || !second) return;

    // The sound belongs to what was hit, as seen from the first fixture; a contact Box2D reports with
    // the ball first stays silent.
    const BaseEntity::entity_type hitter = first->getEntityType();
    if (hitter != BaseEntity::FIELD_PIECE && hitter != BaseEntity::GOAL_KEEPER &&
        hitter != BaseEntity::FIELD_ENTITY)
        return;
    switch (second->getEntityType()) {
        case BaseEntity::FIELD_PIECE:
            playOnce(Resources::SOUND_FIELD_PIECE_HIT);
            break;
        case BaseEntity::BALL:
            // Picks one of three kick sounds at random: a raw value of 7 gives 7 % 3 + 1 = 2, the
            // second sound.
            switch (engine::Random::rand() % 3 + 1) {
                case 1:
                    playOnce(Resources::SOUND_BALL_KICK_1);
                    break;
                case 2:
                    playOnce(Resources::SOUND_BALL_KICK_2);
                    break;
                default:
                    playOnce(Resources::SOUND_BALL_KICK_3);
                    break;
            }
            break;
        default:
            break;
    }
}

// Runs inside the world's step, when Box2D forbids creating or destroying bodies, so the pair is
// only stored here. The impulse is not used, so light and hard touches count alike.
void ContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) {
    if (!contact || !layer || !contact->IsTouching()) return;
    BaseEntity* first = entityOf(contact->GetFixtureA());
    BaseEntity* second = entityOf(contact->GetFixtureB());
    if (!first || !second) return;
    layer->pushCollision(BaseLayer::Collision(first, second));
}
