// The contact listener: which hit sound a new contact plays (by the entity types in the order Box2D
// reports them), that a lasting contact clicks once, and that every solved contact is recorded while
// the foul check is armed, and none while it is off.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/Resources.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "pieces/BaseEntity.h"
#include "pieces/FieldPiece.h"
#include "scenes/ContactListener.h"
#include "support/HeadlessFixture.h"
#include "support/MatchHarness.h"

namespace {

using Type = BaseEntity::entity_type;

/// An entity of any type, for a world of its own.
class TestEntity : public BaseEntity {
  public:
    // The second base argument is null, and the position overrides below do nothing, so the entity
    // carries little more than its type. Where its body stands is decided by addBody alone.
    explicit TestEntity(Type type) : BaseEntity(type, nullptr) {}
    using BaseEntity::setPosition;
    // An override hides the base class's other overloads of the same name, so the
    // using-declaration above brings them back into scope.
    void setPosition(const engine::Vec2&) override {}
    void setPositionInVexel(const engine::Vec2&) override {}
    void setPositionInDevice(const b2Vec2&) override {}
    bool isConflictingWithMe(BaseEntity*) override { return false; }
};

/// Remembers the order Box2D gave the two fixtures of each new contact.
class OrderRecordingListener : public ContactListener {
  public:
    // There is no match layer in these tests. The listener is built with null, and what is checked
    // is the sound it plays.
    OrderRecordingListener() : ContactListener(nullptr) {}
    void BeginContact(b2Contact* contact) override {
        // The order is noted per new contact, because the expected sound depends on which entity
        // is fixture A and which is fixture B.
        order.emplace_back(BaseEntity::fromBody(contact->GetFixtureA()->GetBody())->getEntityType(),
                           BaseEntity::fromBody(contact->GetFixtureB()->GetBody())->getEntityType());
        // The base class plays the sound. Without this call the order would be recorded but the
        // play log would stay empty.
        ContactListener::BeginContact(contact);
    }
    std::vector<std::pair<Type, Type>> order;
};

enum class Sound { NONE, HIT, KICK };

/// What the first entity hitting the second sounds like.
Sound expectedSound(Type first, Type second) {
    // The keys are ordered pairs. {FIELD_PIECE, BALL} is a kick, while {BALL, FIELD_PIECE} is not
    // listed and so counts as silent.
    static const std::map<std::pair<Type, Type>, Sound> table = {
        {{BaseEntity::FIELD_PIECE, BaseEntity::FIELD_PIECE}, Sound::HIT},
        {{BaseEntity::GOAL_KEEPER, BaseEntity::FIELD_PIECE}, Sound::HIT},
        {{BaseEntity::FIELD_ENTITY, BaseEntity::FIELD_PIECE}, Sound::HIT},
        {{BaseEntity::FIELD_PIECE, BaseEntity::BALL}, Sound::KICK},
        {{BaseEntity::GOAL_KEEPER, BaseEntity::BALL}, Sound::KICK},
        {{BaseEntity::FIELD_ENTITY, BaseEntity::BALL}, Sound::KICK},
    };
    const auto found = table.find({first, second});
    return found == table.end() ? Sound::NONE : found->second;
}

const char* typeName(Type type) {
    switch (type) {
        case BaseEntity::FIELD_PIECE:
            return "piece";
        case BaseEntity::BALL:
            return "ball";
        case BaseEntity::GOAL_KEEPER:
            return "goalkeeper";
        case BaseEntity::FIELD_ENTITY:
            return "wall";
    }
    return "?";
}

// Runs single contacts in a bare world. A test may build several worlds one after the other, while
// the entities of all of them are collected and released together at the end.
class ContactSoundTest : public HeadlessFixture {
  protected:
    void TearDown() override {
        // The bodies carry pointers to the entities in their user data, so the world is destroyed
        // before the entities are released.
        world.reset();
        for (TestEntity* entity : entities) entity->release();
        HeadlessFixture::TearDown();
    }

    /// A circle of radius 1 m at x (metres); walls are static, the rest dynamic.
    b2Body* addBody(Type type, float x) {
        auto* entity = new TestEntity(type);
        // Box2D does not own what user data points to. The list holds the reference that new gave,
        // and TearDown gives it back.
        entities.push_back(entity);
        b2BodyDef def;
        // Box2D makes no contact between two static bodies, so at least one of the two in a test
        // has to be something other than a wall.
        def.type = type == BaseEntity::FIELD_ENTITY ? b2_staticBody : b2_dynamicBody;
        def.position.Set(x, 0);
        // This is the way back from a body to its entity. BaseEntity::fromBody depends on it when
        // a contact is reported.
        def.userData.pointer = entity->userDataPointer();
        b2Body* body = world->CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = 1;
        // CreateFixture copies the shape, so the local circle may go out of scope.
        body->CreateFixture(&circle, 1.0f);
        return body;
    }

    // Returns the paths in the order they were played since the log was last cleared, and checks
    // on the way that each was played once through, at normal pitch and gain and in the centre.
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (const auto& record : engine::AudioEngine::getInstance()->getPlayLog()) {
            EXPECT_FALSE(record.loop);
            EXPECT_EQ(record.pitch, 1.0f);
            EXPECT_EQ(record.pan, 0.0f);
            EXPECT_EQ(record.gain, 1.0f);
            out.push_back(record.path);
        }
        return out;
    }

    std::unique_ptr<b2World> world;
    std::vector<TestEntity*> entities;
};

// Tries both creation orders of the types, 4 x 4 pairs less the one with two walls, which makes 15
// worlds with one contact each.
TEST_F(ContactSoundTest, ANewContactSoundsByWhatTheFirstFixtureHits) {
    const Type types[] = {BaseEntity::FIELD_PIECE, BaseEntity::BALL, BaseEntity::GOAL_KEEPER,
                          BaseEntity::FIELD_ENTITY};
    int kicks = 0, hits = 0, silent = 0;
    for (Type one : types)
        for (Type other : types) {
            if (one == BaseEntity::FIELD_ENTITY && other == BaseEntity::FIELD_ENTITY)
                continue;  // both static
            world = std::make_unique<b2World>(b2Vec2(0, 0));
            OrderRecordingListener listener;
            world->SetContactListener(&listener);
            engine::AudioEngine::getInstance()->clearPlayLog();
            addBody(one, 0.0f);
            // The centres are 1.5 m apart and the radii add up to 2 m, so the circles overlap by
            // 0.5 m and the first step already reports the contact.
            addBody(other, 1.5f);  // overlapping
            world->Step(1.0f / 30, 5, 5);
            // The listener dies at the end of this round, but the world lives until the next one
            // replaces it. Detaching it keeps the world from holding a dangling pointer.
            world->SetContactListener(nullptr);

            const std::string label = std::string(typeName(one)) + " created before " + typeName(other);
            // This has to stop the test on failure, since front() on an empty vector is undefined.
            ASSERT_EQ(listener.order.size(), 1u) << label;
            const auto [first, second] = listener.order.front();
            const std::vector<std::string> played = sounds();
            // The expectation follows the order Box2D reported. The creation order appears in the
            // label and decides nothing here.
            switch (expectedSound(first, second)) {
                case Sound::NONE:
                    EXPECT_TRUE(played.empty()) << label;
                    ++silent;
                    break;
                case Sound::HIT:
                    EXPECT_EQ(played, std::vector<std::string>{Resources::SOUND_FIELD_PIECE_HIT}) << label;
                    ++hits;
                    break;
                case Sound::KICK:
                    ASSERT_EQ(played.size(), 1u) << label;
                    // The kick sound is drawn at random, so any of the three is right. The size
                    // was asserted first because played[0] needs an element.
                    EXPECT_TRUE(played[0] == Resources::SOUND_BALL_KICK_1 ||
                                played[0] == Resources::SOUND_BALL_KICK_2 ||
                                played[0] == Resources::SOUND_BALL_KICK_3)
                        << label << ": " << played[0];
                    ++kicks;
                    break;
            }
        }
    // Every kind of outcome was seen, so the table above was really exercised.
    EXPECT_GT(kicks, 0);
    EXPECT_GT(hits, 0);
    EXPECT_GT(silent, 0);
}

TEST_F(ContactSoundTest, AllThreeKickSoundsComeFromTheSeedableGenerator) {
    std::map<std::string, int> heard;
    // The seed is set once, before the loop. Setting it in each round would restart the generator
    // and repeat the same draw thirty times.
    engine::Random::setFixedSeed(99);
    for (int i = 0; i < 30; ++i) {
        world = std::make_unique<b2World>(b2Vec2(0, 0));
        ContactListener listener(nullptr);
        world->SetContactListener(&listener);
        // Without this, sounds() would return the kicks of earlier rounds again and the counts
        // would grow too fast.
        engine::AudioEngine::getInstance()->clearPlayLog();
        addBody(BaseEntity::FIELD_ENTITY, 0.0f);  // static: always the first fixture against a ball
        addBody(BaseEntity::BALL, 1.5f);
        world->Step(1.0f / 30, 5, 5);
        world->SetContactListener(nullptr);
        for (const std::string& sound : sounds()) ++heard[sound];
    }
    engine::Random::clearFixedSeed();
    // A sound that was not heard is created with a count of 0 by the map's operator[], so the
    // check fails instead of reading a missing entry.
    EXPECT_GT(heard[Resources::SOUND_BALL_KICK_1], 0);
    EXPECT_GT(heard[Resources::SOUND_BALL_KICK_2], 0);
    EXPECT_GT(heard[Resources::SOUND_BALL_KICK_3], 0);
}

TEST_F(ContactSoundTest, ALastingContactClicksOnce) {
    world = std::make_unique<b2World>(b2Vec2(0, 0));
    ContactListener listener(nullptr);
    world->SetContactListener(&listener);
    addBody(BaseEntity::FIELD_ENTITY, 0.0f);
    // At 1.9 m the circles overlap by 0.1 m, so the contact begins in the first step.
    b2Body* piece = addBody(BaseEntity::FIELD_PIECE, 1.9f);
    for (int i = 0; i < 60; ++i) {
        // Box2D clears forces after a step, so the push is repeated before each one. The last
        // argument wakes the piece if it has fallen asleep.
        piece->ApplyForceToCenter(b2Vec2(-20, 0), true);  // pressed against the wall
        world->Step(1.0f / 30, 5, 5);
    }
    world->SetContactListener(nullptr);
    // The world holds one pair of bodies, so the head of the contact list is the pair in question.
    // The null test comes first because the list may be empty.
    ASSERT_TRUE(world->GetContactList() && world->GetContactList()->IsTouching()) << "still touching";
    EXPECT_EQ(sounds(), std::vector<std::string>{Resources::SOUND_FIELD_PIECE_HIT});
}

class ContactRecordingTest : public MatchHarness {
  protected:
    void SetUp() override {
        MatchHarness::SetUp();
        startMatch();
        stepSeconds(1.5f);
    }
};

TEST_F(ContactRecordingTest, EverySolvedContactIsRecordedWhileArmedAndNoneWhileOff) {
    // Two pieces of the same side overlapping: never a foul, so nothing empties the queue.
    FieldPiece* a = layer->team1->pieces[0];
    FieldPiece* b = layer->team1->pieces[2];
    const engine::Vec2 spot(450, 470);  // clear of every other body
    a->setPositionInVexel(spot);
    // Contacts from the start of the match or from moving the first piece must not count in the
    // checks below.
    layer->clearCollisions();
    layer->foulCheckArmed = false;
    engine::AudioEngine::getInstance()->clearPlayLog();
    // The centres are 0.9 of a diameter apart, an overlap of a tenth, so the next step finds a new
    // contact.
    b->setPositionInVexel(spot + engine::Vec2(layer->field->pieceDiameter * 0.9f, 0));
    b->body->SetAwake(true);  // moved pieces are only checked for contacts while awake
    step();
    EXPECT_TRUE(layer->collisions.empty()) << "nothing recorded while the check is off";
    int clicks = 0;
    for (const auto& record : engine::AudioEngine::getInstance()->getPlayLog())
        if (record.path == Resources::SOUND_FIELD_PIECE_HIT) ++clicks;
    EXPECT_EQ(clicks, 1) << "but the hit still clicks";

    // Pressed together and kept awake, they are recorded on every step.
    layer->foulCheckArmed = true;
    for (int i = 0; i < 3; ++i) {
        // The solver takes away the approaching speed in each step, so both velocities are set
        // again to keep the pieces pressed together.
        a->body->SetLinearVelocity(b2Vec2(4, 0));
        b->body->SetLinearVelocity(b2Vec2(-4, 0));
        step();
    }
    ASSERT_GE(layer->collisions.size(), 3u);
    int recorded = 0;
    // A queue shows just its front, so the loop empties a copy and leaves the layer's own queue as
    // it was.
    for (BaseLayer::CollisionQueue queue = layer->collisions; !queue.empty(); queue.pop()) {
        const auto& pair = queue.front();
        // Which piece comes first in the pair is up to Box2D, so both orders count.
        if ((pair.first == a && pair.second == b) || (pair.first == b && pair.second == a)) ++recorded;
    }
    EXPECT_GE(recorded, 3) << "once per step";
    EXPECT_EQ(layer->team1->faults + layer->team2->faults, 0);
}

}  // namespace
