#include "field/DrawerUtil.h"

void DrawerUtil::createFixtureEdge(b2Body* body, const b2Vec2& start, const b2Vec2& end, float restitution,
                                   float friction) {
    b2EdgeShape edge;
    edge.SetTwoSided(start, end);

    b2FixtureDef def;
    def.shape = &edge;
    def.friction = friction;
    def.restitution = restitution;
    def.density = 0;
    def.isSensor = false;
    def.filter.categoryBits = 0x0001;
    def.filter.maskBits = 0xFFFF;
    def.filter.groupIndex = 0;
    body->CreateFixture(&def);
}
