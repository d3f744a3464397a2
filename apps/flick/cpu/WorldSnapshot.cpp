/*
 * Turns the live match into plain data, and that data back into a Box2D world that can be stepped.
 * capture reads the pitch's measures, then copies each body with its fixtures and asks the entity
 * behind it for a role; build replays the copies in the same order. A body's place in the list is
 * the key shared by both sides: find returns it, `created` is indexed by it and the rebuilt body
 * carries it as user data. capture reads the game's own objects, while build and find need nothing
 * but the snapshot.
 */
#include "cpu/WorldSnapshot.h"

#include <algorithm>

#include "field/Field.h"
#include "pieces/BaseEntity.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"
#include "pieces/SoccerTeam.h"
#include "scenes/MatchLayer.h"

namespace cpu {

// With 32 points per metre and a play area starting at (40, 20), the metres (2, 1) become the
// points (104, 52). toMetres undoes this and needs pointsPerMetre to be other than zero.
engine::Vec2 PitchGeometry::toPoints(const b2Vec2& m) const {
    return engine::Vec2(m.x * pointsPerMetre + playArea.getMinX(), m.y * pointsPerMetre + playArea.getMinY());
}

b2Vec2 PitchGeometry::toMetres(const engine::Vec2& p) const {
    return b2Vec2((p.x - playArea.getMinX()) / pointsPerMetre, (p.y - playArea.getMinY()) / pointsPerMetre);
}

namespace {

int teamNumber(const SoccerTeam* team) {
    // A piece without a team gets 0, which no search for team 1 or 2 matches.
    return team ? SoccerTeam::playerToInt(team->player) : 0;
}

FixtureCopy copyFixture(const b2Fixture& f) {
    FixtureCopy c;
    c.type = f.GetType();
    const b2Shape* shape = f.GetShape();
    // The type decides which member holds the shape. These three shapes keep their vertices inside
    // the object, so plain assignment leaves no pointer into the source world.
    switch (c.type) {
        case b2Shape::e_circle:
            c.circle = *static_cast<const b2CircleShape*>(shape);
            break;
        case b2Shape::e_polygon:
            c.polygon = *static_cast<const b2PolygonShape*>(shape);
            break;
        case b2Shape::e_edge:
            c.edge = *static_cast<const b2EdgeShape*>(shape);
            break;
        // Any other shape keeps only its type and material values, and build leaves such a fixture
        // out.
        default:
            break;
    }
    c.density = f.GetDensity();
    c.friction = f.GetFriction();
    c.restitution = f.GetRestitution();
    c.sensor = f.IsSensor();
    c.filter = f.GetFilterData();
    return c;
}

void tagRole(const b2Body& body, BodyCopy& copy) {
    // This may only be given bodies of the match's own world: their user data is an entity
    // pointer, while bodies made by build carry a number there.
    auto* entity = reinterpret_cast<BaseEntity*>(const_cast<b2Body&>(body).GetUserData().pointer);
    // Without an entity the role stays OTHER, which the contact listener of a rollout ignores.
    if (!entity) return;
    switch (entity->getEntityType()) {
        case BaseEntity::FIELD_PIECE:
            if (auto* piece = dynamic_cast<FieldPiece*>(entity)) {
                copy.role = Role::PIECE;
                copy.team = teamNumber(piece->team);
                copy.index = piece->index;
            }
            break;
        case BaseEntity::BALL:
            copy.role = Role::BALL;
            break;
        case BaseEntity::GOAL_KEEPER:
            copy.role = Role::GOAL_KEEPER;
            if (auto* keeper = dynamic_cast<GoalKeeper*>(entity)) copy.team = teamNumber(keeper->team);
            break;
        case BaseEntity::FIELD_ENTITY:
            copy.role = Role::GROUND;
            break;
    }
}

}  // namespace

WorldSnapshot WorldSnapshot::capture(const MatchLayer& layer) {
    WorldSnapshot snapshot;
    const b2World* world = layer.getWorld();
    const Field* field = layer.getField();
    // On an empty snapshot find returns -1, so simulate answers with an invalid outcome.
    if (!world || !field) return snapshot;

    PitchGeometry& g = snapshot.pitch;
    g.window = layer.winSize;
    g.playArea = field->playArea;
    for (int s = 0; s < 2; ++s) {
        g.goalRect[s] = field->goalRect[s];
        g.innerAreaRect[s] = field->innerAreaRect[s];
        g.outerAreaRect[s] = field->outerAreaRect[s];
    }
    g.pointsPerMetre = field->pointsPerMetre;
    g.maxPull = field->maxPull;
    g.pieceDiameter = field->pieceDiameter;
    g.ballDiameter = field->ballDiameter;
    g.keeperWidth = field->keeperWidth;
    g.keeperHeight = field->keeperHeight;
    snapshot.allowSleeping = world->GetAllowSleeping();
    snapshot.continuousPhysics = world->GetContinuousPhysics();

    // The world lists its bodies (and each body its fixtures) newest first.
    std::vector<const b2Body*> sources;
    for (const b2Body* b = world->GetBodyList(); b; b = b->GetNext()) sources.push_back(b);
    // CreateBody puts each new body at the head of the list. Creating A, B, C in that order gives
    // the rebuilt world the list C, B, A, just as the source has it.
    std::reverse(sources.begin(), sources.end());
    for (const b2Body* b : sources) {
        BodyCopy copy;
        // The definition's user data is left at its default, so no entity pointer travels with the
        // copy; build fills in its own number.
        copy.def.type = b->GetType();
        copy.def.position = b->GetPosition();
        copy.def.angle = b->GetAngle();
        copy.def.linearVelocity = b->GetLinearVelocity();
        copy.def.angularVelocity = b->GetAngularVelocity();
        copy.def.linearDamping = b->GetLinearDamping();
        copy.def.angularDamping = b->GetAngularDamping();
        copy.def.allowSleep = b->IsSleepingAllowed();
        copy.def.awake = b->IsAwake();
        copy.def.fixedRotation = b->IsFixedRotation();
        copy.def.bullet = b->IsBullet();
        copy.def.enabled = b->IsEnabled();
        copy.def.gravityScale = b->GetGravityScale();
        std::vector<const b2Fixture*> fixtures;
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) fixtures.push_back(f);
        // Fixtures are reversed for the same reason as the bodies.
        std::reverse(fixtures.begin(), fixtures.end());
        for (const b2Fixture* f : fixtures) copy.fixtures.push_back(copyFixture(*f));
        tagRole(*b, copy);
        snapshot.bodies.push_back(std::move(copy));
    }
    return snapshot;
}

std::unique_ptr<b2World> WorldSnapshot::build(std::vector<b2Body*>& created) const {
    auto world = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
    world->SetAllowSleeping(allowSleeping);
    world->SetContinuousPhysics(continuousPhysics);
    created.assign(bodies.size(), nullptr);
    for (size_t i = 0; i < bodies.size(); ++i) {
        const BodyCopy& copy = bodies[i];
        b2BodyDef def = copy.def;
        // The rollout tells the bodies apart by their place in `created`; the user data holds it.
        def.userData.pointer = uintptr_t(i + 1);
        b2Body* body = world->CreateBody(&def);
        for (const FixtureCopy& f : copy.fixtures) {
            b2FixtureDef fd;
            // fd.shape only borrows the snapshot's shape: CreateFixture clones it, so the snapshot
            // stays unchanged and may be built from again.
            switch (f.type) {
                case b2Shape::e_circle:
                    fd.shape = &f.circle;
                    break;
                case b2Shape::e_polygon:
                    fd.shape = &f.polygon;
                    break;
                case b2Shape::e_edge:
                    fd.shape = &f.edge;
                    break;
                default:
                    // This continues the loop over the fixtures, so the body is still created,
                    // without this fixture.
                    continue;
            }
            // Box2D works out the body's mass from density and shape, so the density must match
            // for an impulse to give the same speed as in the match.
            fd.density = f.density;
            fd.friction = f.friction;
            fd.restitution = f.restitution;
            fd.isSensor = f.sensor;
            fd.filter = f.filter;
            body->CreateFixture(&fd);
        }
        created[i] = body;
    }
    return world;
}

int WorldSnapshot::find(Role role, int team, int index) const {
    for (size_t i = 0; i < bodies.size(); ++i) {
        const BodyCopy& b = bodies[i];
        if (b.role != role) continue;
        // Pieces are matched by team and index, goalkeepers by team alone; for the other roles the
        // first body found wins.
        if (role == Role::PIECE && (b.team != team || b.index != index)) continue;
        if (role == Role::GOAL_KEEPER && b.team != team) continue;
        return int(i);
    }
    return -1;
}

}  // namespace cpu
