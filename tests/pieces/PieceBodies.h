#pragma once
// Bodies for entities tested without a game layer: a world of the test's own and bodies shaped as the
// entities' own initPhysics shapes them (a piece's circle from the field's piece diameter, the ball's
// from its picture, the goalkeeper's box from its picture), at the entity's sprite position.
#include <memory>

#include <box2d/box2d.h>

#include "config/GameValues.h"
#include "field/Field.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"

/// The 1280x720 screen's pitch: everything below the 108-point HUD band.
inline Field makeField() {
    return Field(engine::Rect(0, 0, 1280, 612), 0, Field::DEFAULT_MARKS);
}

inline std::unique_ptr<b2World> makeWorld() {
    return std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
}

inline b2Body* createBody(b2World& world, BaseEntity& entity, b2Shape& shape, float density) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.allowSleep = true;
    def.position = entity.field->getPosInVexel(entity.getPosition());
    def.userData.pointer = entity.userDataPointer();
    entity.body = world.CreateBody(&def);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = density;
    entity.body->CreateFixture(&fixture);
    return entity.body;
}

inline b2Body* givePieceBody(b2World& world, FieldPiece& piece) {
    piece.circle.m_radius = piece.field->getDistanceInVexel(piece.field->pieceDiameter / 2.0f);
    return createBody(world, piece, piece.circle, GameValues::FIELD_PIECE_DENSITY);
}

inline b2Body* giveBallBody(b2World& world, BallSprite& ball) {
    ball.circle.m_radius = ball.field->getDistanceInVexel(ball.getBoundingBox().size.width / 2.0f);
    b2Body* body = createBody(world, ball, ball.circle, GameValues::BALL_DENSITY);
    body->SetLinearDamping(GameValues::STRONG_LINEAR_DAMPING);
    return body;
}

inline b2Body* giveKeeperBody(b2World& world, GoalKeeper& keeper) {
    const engine::Size size = keeper.getBoundingBox().size;
    keeper.box.SetAsBox(keeper.field->getDistanceInVexel(size.width / 2.0f),
                        keeper.field->getDistanceInVexel(size.height / 2.0f));
    return createBody(world, keeper, keeper.box, GameValues::GOAL_KEEPER_DENSITY);
}
