// The enclosure in a real Box2D world: walls return the ball, goals swallow it and keep it.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "config/GameValues.h"
#include "field/Field.h"

namespace {

// Builds the field's collision edges in a Box2D world and checks them in two ways. One test reads
// the fixtures back and compares their order, end points and materials; the others launch balls
// and follow them frame by frame. Field coordinates are converted to metres with the field's own
// methods, and the physics origin is the lower-left corner of the play area, so the left goal lies
// at negative x. A step lasts a thirtieth of a second, and balls slow down through damping, so
// launch speeds and frame counts have to suit each other.
constexpr float kStep = 1.0f / 30;

// A pitch in a zero-gravity world with the field's edges on a static body at the physics origin, and a
// ball made like the game's (density 1, friction 0.4, restitution 0, damping 5 / 10, bullet).
class EnclosureTest : public ::testing::Test {
  protected:
    // Members are initialised in declaration order, so field and world both exist before the body
    // asks the world for the ground and the field adds its edges. A default b2BodyDef is static
    // and sits at the origin.
    EnclosureTest() : field(engine::Rect(0, 0, 1280, 612), 0, Field::DEFAULT_MARKS), world(b2Vec2(0, 0)) {
        b2BodyDef groundDef;
        ground = world.CreateBody(&groundDef);
        field.addCollision(ground);
    }

    // The world owns the returned body. A test that launches several balls destroys one before
    // adding the next, so that they cannot collide with each other. CreateFixture clones the
    // shape, so the local circle may go out of scope.
    b2Body* addBall(const b2Vec2& pos, const b2Vec2& velocity) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = pos;
        def.linearVelocity = velocity;
        def.linearDamping = GameValues::STRONG_LINEAR_DAMPING;
        def.angularDamping = GameValues::STRONG_ANGULAR_DAMPING;
        def.bullet = true;
        b2Body* body = world.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = ballRadius();
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = GameValues::BALL_DENSITY;
        fixture.friction = GameValues::BALL_FRICTION;
        fixture.restitution = GameValues::BALL_RESTITUTION;
        body->CreateFixture(&fixture);
        return body;
    }

    // The field stores the diameter in its own units; Box2D wants a radius in metres.
    float ballRadius() const { return field.getDistanceInVexel(field.ballDiameter) / 2; }

    void step(int frames) {
        // Five velocity and five position iterations a step; step(60) covers two seconds of
        // simulated time.
        for (int i = 0; i < frames; ++i) world.Step(kStep, 5, 5);
    }

    // The goal of `side` in metres.
    b2AABB goalBox(Field::Side side) const {
        const engine::Rect& g = field.goalRect[side];
        b2AABB box;
        // The conversion keeps the direction of both axes, so the minimum corner becomes the lower
        // bound. For the left goal lowerBound.x is the back of the pocket, for the right goal
        // upperBound.x is.
        box.lowerBound = field.getPosInVexel({g.getMinX(), g.getMinY()});
        box.upperBound = field.getPosInVexel({g.getMaxX(), g.getMaxY()});
        return box;
    }

    Field field;
    b2World world;
    b2Body* ground = nullptr;
};

// The order is fixed: top and bottom wall, left wall above and below the goal, the same on the
// right, then back, upper and lower side of the left goal and of the right goal. Box2D takes the
// larger restitution of two touching fixtures and the ball's is 0, so the edge decides: 1 returns
// the ball, 0 at the two backs kills the bounce.
TEST_F(EnclosureTest, TwelveEdgesInOrderWithTheirMaterials) {
    const engine::Rect& p = field.playArea;
    const engine::Rect& l = field.goalRect[Field::LEFT];
    const engine::Rect& r = field.goalRect[Field::RIGHT];
    struct Edge {
        engine::Vec2 from, to;
        float restitution;
    };
    const Edge expected[12] = {
        {{p.getMinX(), p.getMaxY()}, {p.getMaxX(), p.getMaxY()}, 1},
        {{p.getMinX(), p.getMinY()}, {p.getMaxX(), p.getMinY()}, 1},
        {{p.getMinX(), p.getMaxY()}, {l.getMaxX(), l.getMaxY()}, 1},
        {{p.getMinX(), p.getMinY()}, {l.getMaxX(), l.getMinY()}, 1},
        {{p.getMaxX(), p.getMaxY()}, {r.getMinX(), r.getMaxY()}, 1},
        {{p.getMaxX(), p.getMinY()}, {r.getMinX(), r.getMinY()}, 1},
        {{l.getMinX(), l.getMaxY()}, {l.getMinX(), l.getMinY()}, 0},
        {{l.getMinX(), l.getMaxY()}, {l.getMaxX(), l.getMaxY()}, 1},
        {{l.getMinX(), l.getMinY()}, {l.getMaxX(), l.getMinY()}, 1},
        {{r.getMaxX(), r.getMaxY()}, {r.getMaxX(), r.getMinY()}, 0},
        {{r.getMinX(), r.getMaxY()}, {r.getMaxX(), r.getMaxY()}, 1},
        {{r.getMinX(), r.getMinY()}, {r.getMaxX(), r.getMinY()}, 1},
    };
    // Box2D lists a body's fixtures newest first.
    std::vector<b2Fixture*> fixtures;
    // Inserting at the front turns the newest-first list back into creation order, which is what
    // the table is written in.
    for (b2Fixture* fx = ground->GetFixtureList(); fx; fx = fx->GetNext())
        fixtures.insert(fixtures.begin(), fx);
    // The loop below indexes twelve entries, so a different count has to end the test here.
    ASSERT_EQ(fixtures.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        b2Fixture* fx = fixtures[i];
        ASSERT_EQ(fx->GetType(), b2Shape::e_edge) << "edge " << i + 1;
        const auto* edge = static_cast<const b2EdgeShape*>(fx->GetShape());
        const b2Vec2 from = field.getPosInVexel(expected[i].from);
        const b2Vec2 to = field.getPosInVexel(expected[i].to);
        EXPECT_NEAR(edge->m_vertex1.x, from.x, 1e-4f) << "edge " << i + 1;
        EXPECT_NEAR(edge->m_vertex1.y, from.y, 1e-4f) << "edge " << i + 1;
        EXPECT_NEAR(edge->m_vertex2.x, to.x, 1e-4f) << "edge " << i + 1;
        EXPECT_NEAR(edge->m_vertex2.y, to.y, 1e-4f) << "edge " << i + 1;
        // A two-sided edge collides from both faces, so the direction in which its end points are
        // given does not matter to the ball.
        EXPECT_FALSE(edge->m_oneSided) << "edge " << i + 1;
        EXPECT_FLOAT_EQ(fx->GetRestitution(), expected[i].restitution) << "edge " << i + 1;
        EXPECT_FLOAT_EQ(fx->GetFriction(), 1) << "edge " << i + 1;
        EXPECT_FLOAT_EQ(fx->GetDensity(), 0) << "edge " << i + 1;
        EXPECT_FALSE(fx->IsSensor()) << "edge " << i + 1;
        // Category 1, mask 0xFFFF and group 0 are Box2D's default filter, which lets the edges
        // collide with other fixtures that use the default.
        EXPECT_EQ(fx->GetFilterData().categoryBits, 1) << "edge " << i + 1;
        EXPECT_EQ(fx->GetFilterData().maskBits, 0xFFFF) << "edge " << i + 1;
        EXPECT_EQ(fx->GetFilterData().groupIndex, 0) << "edge " << i + 1;
    }
}

TEST_F(EnclosureTest, BallShotIntoEitherGoalStopsAtTheBackAndStaysInThePocket) {
    const float midY = field.getDistanceInVexel(field.playArea.getMidY() - field.playArea.getMinY());
    const float width = field.getDistanceInVexel(field.playArea.size.width);
    for (Field::Side side : {Field::LEFT, Field::RIGHT}) {
        SCOPED_TRACE(side == Field::LEFT ? "left goal" : "right goal");
        const float dir = side == Field::LEFT ? -1.0f : 1.0f;
        const float startX = side == Field::LEFT ? 2.0f : width - 2.0f;
        // Damping 5 multiplies the speed by 1 / (1 + 5/30) = 6/7 in a frame, so a free ball glides
        // v / 5 metres in total, here 8. The first frame alone covers about 40 * 6/7 / 30 = 1.14
        // m, so the ball would jump past a thin edge without continuous collision detection.
        b2Body* ball = addBall(b2Vec2(startX, midY), b2Vec2(dir * 40, 0));
        const b2AABB goal = goalBox(side);
        const float backX = side == Field::LEFT ? goal.lowerBound.x : goal.upperBound.x;

        // Follow the ball until it meets the back of the goal; it must not bounce out of it.
        float deepest = 0;
        for (int i = 0; i < 60; ++i) {
            step(1);
            // Multiplying by dir makes "towards the goal" positive on both sides: x = -1.2 on the
            // left counts as 1.2, and dir * deepest turns it back into -1.2.
            deepest = std::max(deepest, dir * ball->GetPosition().x);
        }
        // The centre stops one radius short of the back edge: backX + radius on the left, backX -
        // radius on the right.
        EXPECT_NEAR(dir * deepest, backX - dir * ballRadius(), 0.02f) << "the ball reaches the back edge";
        EXPECT_NEAR(ball->GetPosition().x, backX - dir * ballRadius(), 0.05f) << "and stays against it";
        EXPECT_LT(ball->GetLinearVelocity().Length(), 0.1f);

        // Two more seconds show that the ball does not drift back out of the pocket.
        step(60);
        const b2Vec2 pos = ball->GetPosition();
        EXPECT_GT(pos.x, goal.lowerBound.x);
        EXPECT_LT(pos.x, goal.upperBound.x);
        EXPECT_GT(pos.y, goal.lowerBound.y);
        EXPECT_LT(pos.y, goal.upperBound.y);
        world.DestroyBody(ball);
    }
}

TEST_F(EnclosureTest, BallPressedAlongTheSideWallFallsIntoTheGoalPastTheCorner) {
    // The ball slides up the left wall, below the goal, with a light push against it; once past the
    // corner of the goal mouth nothing holds it back and it rolls into the pocket.
    const float r = ballRadius();
    // The ball starts a millimetre clear of the wall, so it does not begin in overlap. At 14 m/s
    // it can glide up by at most 14 / 5 = 2.8 m, which has to be enough to reach the goal mouth.
    b2Body* ball = addBall(b2Vec2(r + 0.001f, 1.0f), b2Vec2(0, 14));
    const b2AABB goal = goalBox(Field::LEFT);
    bool entered = false;
    for (int i = 0; i < 120 && !entered; ++i) {
        // Scaling by the mass gives an acceleration of 3 m/s² whatever the ball weighs. Box2D
        // clears forces after a step, so the push is applied again in each frame.
        ball->ApplyForceToCenter(b2Vec2(-3 * ball->GetMass(), 0), true);
        step(1);
        // This also runs in the frame in which the ball enters, so the centre may be past the wall
        // line by then, but by no more than one radius.
        EXPECT_GE(ball->GetPosition().x, -r)
            << "the ball slides along the wall below the goal at frame " << i;
        entered = ball->GetPosition().x < 0;
        if (!entered) {
            // Until the ball enters, it must not have slid past the upper corner of the mouth.
            EXPECT_LT(ball->GetPosition().y, goal.upperBound.y) << "frame " << i;
        }
    }
    ASSERT_TRUE(entered) << "the ball never left the play area";
    EXPECT_GT(ball->GetPosition().y, goal.lowerBound.y);
    // The push has ended, so for three seconds the ball moves on by itself and must stay inside
    // the pocket.
    step(90);
    const b2Vec2 pos = ball->GetPosition();
    EXPECT_GT(pos.x, goal.lowerBound.x);
    EXPECT_LT(pos.x, 0);
    EXPECT_GT(pos.y, goal.lowerBound.y);
    EXPECT_LT(pos.y, goal.upperBound.y);
}

TEST_F(EnclosureTest, WallsAndGoalSidesReturnTheBall) {
    const float width = field.getDistanceInVexel(field.playArea.size.width);
    const float height = field.getDistanceInVexel(field.playArea.size.height);
    const b2AABB left = goalBox(Field::LEFT);
    const b2AABB right = goalBox(Field::RIGHT);
    struct Case {
        std::string wall;
        b2Vec2 start;
        b2Vec2 velocity;
    };
    // Starts are 1.5 m or less from the wall in question, or in the middle of a pocket, and at 20
    // m/s a free ball glides 20 / 5 = 4 m.
    const Case cases[] = {
        {"top wall", {width / 2, height - 1.5f}, {0, 20}},
        {"bottom wall", {width / 3, 1.5f}, {0, -20}},
        {"left wall above the goal", {1.5f, height - 1}, {-20, 0}},
        {"left wall below the goal", {1.5f, 1}, {-20, 0}},
        {"right wall above the goal", {width - 1.5f, height - 1}, {20, 0}},
        {"right wall below the goal", {width - 1.5f, 1}, {20, 0}},
        {"upper side of the left goal", {(left.lowerBound.x + left.upperBound.x) / 2, height / 2}, {0, 20}},
        {"lower side of the right goal",
         {(right.lowerBound.x + right.upperBound.x) / 2, height / 2},
         {0, -20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wall);
        b2Body* ball = addBall(c.start, c.velocity);
        // Unit vector towards the wall: the speed along it is positive on the way in and turns
        // negative once the ball has bounced.
        const b2Vec2 dir = (1 / c.velocity.Length()) * c.velocity;
        float approach = 0, back = 0;
        bool bounced = false;
        for (int i = 0; i < 60 && !bounced; ++i) {
            const float before = b2Dot(ball->GetLinearVelocity(), dir);
            step(1);
            const float after = b2Dot(ball->GetLinearVelocity(), dir);
            if (after < 0) {
                bounced = true;
                approach = before;
                // Negated to give a positive speed. The limit below leaves room for one damped
                // frame: 6/7 is about 0.857, above 0.8.
                back = -after;
            }
        }
        ASSERT_TRUE(bounced);
        // Full restitution: one frame of damping (factor 1 / (1 + 5/30)) is all the ball loses.
        EXPECT_GT(back, 0.8f * approach);
        // Removed so that the next ball has the field to itself.
        world.DestroyBody(ball);
    }
}

}  // namespace
