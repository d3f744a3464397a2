#include "field/Field.h"

#include <cmath>
#include <initializer_list>

#include "field/DrawerUtil.h"
#include "app/GamePositions.h"
#include "app/GameValues.h"
#include "app/Layout.h"


Field::Field(const engine::Rect& b, int theme, MarkType /*markType*/) : theme(theme), bounds(b) {
    wallThickness = b.size.height * Layout::HEIGHT_RATIO__FIELD_TO_WALL_THICKNESS;

    // The pitch keeps its proportions and the full height; only the strip's width and height are read.
    const float fieldWidth = b.size.height * Layout::getFieldRatio();
    fieldRect = engine::Rect((b.size.width - fieldWidth) / 2, 0, fieldWidth, b.size.height);

    const float t = wallThickness;
    playArea = engine::Rect(fieldRect.origin.x + t, fieldRect.origin.y + t, fieldRect.size.width - 2 * t,
                            fieldRect.size.height - 2 * t);

    pointsPerMetre = playArea.size.width / Layout::BASE_GAME_FIELD_WIDTH;
    maxPull = playArea.size.width * Layout::RATIO__FIELD_WIDTH_TO_MAX_PULL;

    const float goalHeight = playArea.size.height * Layout::HEIGHT_RATIO__FIELD_TO_GOAL;
    const float goalWidth = goalHeight * Layout::RATIO__GOAL_WIDTH_TO_HEIGHT;
    const float outerWidth = playArea.size.width * Layout::WIDTH_RATIO__FIELD_TO_GOAL_OUTER_AREA;
    const float outerHeight = playArea.size.height * Layout::HEIGHT_RATIO__FIELD_TO_GOAL_OUTER_AREA;
    const float innerWidth = outerWidth * Layout::WIDTH_RATIO__GOAL_OUTER_AREA_TO_GOAL_INNER_AREA;
    const float innerHeight = outerHeight * Layout::HEIGHT_RATIO__GOAL_OUTER_AREA_TO_GOAL_INNER_AREA;
    for (Side s : {LEFT, RIGHT}) goalRect[s] = getGoalAreaRect(goalWidth, goalHeight, s, true);
    for (Side s : {LEFT, RIGHT}) outerAreaRect[s] = getGoalAreaRect(outerWidth, outerHeight, s, false);
    for (Side s : {LEFT, RIGHT}) innerAreaRect[s] = getGoalAreaRect(innerWidth, innerHeight, s, false);

    // Both follow the play area's height, not its width.
    pieceDiameter = playArea.size.height * Layout::RATIO__FIELD_TO_BUTTON;
    ballDiameter = playArea.size.height * Layout::RATIO__FIELD_TO_BALL;

    keeperHeight = goalRect[LEFT].size.height * Layout::RATIO__GOAL_TO_GOAL_KEEPER;
    keeperWidth = keeperHeight * Layout::RATIO__GOAL_KEEPER_HEIGHT_TO_WIDTH;
}

engine::Rect Field::getFieldAreaRect(Area area, Side side) const {
    const int s = side == RIGHT ? RIGHT : LEFT;
    switch (area) {
        case GOAL_OUTER_AREA:
            return outerAreaRect[s];
        case GOAL_INNER_AREA:
            return innerAreaRect[s];
        case GOAL_MOUTH:
            return goalRect[s];
    }
    return playArea;
}

engine::Rect Field::getGoalAreaRect(float width, float height, Side side, bool isGoal) const {
    const float y = playArea.getMinY() + (playArea.size.height - height) / 2;
    float x;
    if (side == LEFT)
        x = isGoal ? playArea.getMinX() - width : playArea.getMinX();
    else
        x = isGoal ? playArea.getMaxX() : playArea.getMaxX() - width;
    return engine::Rect(x, y, width, height);
}

engine::Vec2 Field::getBallStartingPos() const { return engine::Vec2(playArea.getMidX(), playArea.getMidY()); }

engine::Vec2 Field::getGoalKeeperStartingPos(Side side) const {
    const engine::Rect& r = innerAreaRect[side == RIGHT ? RIGHT : LEFT];
    return engine::Vec2(r.getMidX(), r.getMidY());
}

engine::Vec2 Field::getBallGoalShootPos(Side side) const {
    engine::Vec2 p = getGoalKeeperStartingPos(side);
    const float offset = (keeperWidth + ballDiameter) / 2;
    p.x += side == RIGHT ? -offset : offset;
    return p;
}

engine::Vec2 Field::getFaultKickPos(Side side) const {
    const float fx = side == RIGHT ? 1 - GamePositions::FAULT_KICK_X : GamePositions::FAULT_KICK_X;
    return getPosInPlayArea(fx, GamePositions::FAULT_KICK_Y);
}

engine::Vec2 Field::getPosInPlayArea(float fx, float fy) const {
    return engine::Vec2(playArea.getMinX() + fx * playArea.size.width,
                        playArea.getMinY() + fy * playArea.size.height);
}

float Field::getDistanceInDevice(float metres) const { return metres * pointsPerMetre; }

float Field::getDistanceInVexel(float points) const { return points / pointsPerMetre; }

engine::Vec2 Field::getPosInDevice(const b2Vec2& p) const {
    return engine::Vec2(p.x * pointsPerMetre + playArea.getMinX(), p.y * pointsPerMetre + playArea.getMinY());
}

b2Vec2 Field::getPosInVexel(const engine::Vec2& p) const {
    return b2Vec2((p.x - playArea.getMinX()) / pointsPerMetre, (p.y - playArea.getMinY()) / pointsPerMetre);
}

engine::Rect Field::getBounds(const engine::Rect& r, const engine::Size& s, float margin) const {
    return engine::Rect(r.origin.x + s.width / 2 + margin, r.origin.y + s.height / 2 + margin,
                        r.size.width - s.width - 2 * margin, r.size.height - s.height - 2 * margin);
}

void Field::addCollision(b2Body* ground) const {
    const engine::Rect& p = playArea;
    const engine::Rect& gl = goalRect[LEFT];
    const engine::Rect& gr = goalRect[RIGHT];
    const b2Vec2 playTopLeft = getPosInVexel({p.getMinX(), p.getMaxY()});
    const b2Vec2 playTopRight = getPosInVexel({p.getMaxX(), p.getMaxY()});
    const b2Vec2 playBottomLeft = getPosInVexel({p.getMinX(), p.getMinY()});
    const b2Vec2 playBottomRight = getPosInVexel({p.getMaxX(), p.getMinY()});
    const b2Vec2 leftTopLeft = getPosInVexel({gl.getMinX(), gl.getMaxY()});
    const b2Vec2 leftTopRight = getPosInVexel({gl.getMaxX(), gl.getMaxY()});
    const b2Vec2 leftBottomLeft = getPosInVexel({gl.getMinX(), gl.getMinY()});
    const b2Vec2 leftBottomRight = getPosInVexel({gl.getMaxX(), gl.getMinY()});
    const b2Vec2 rightTopLeft = getPosInVexel({gr.getMinX(), gr.getMaxY()});
    const b2Vec2 rightTopRight = getPosInVexel({gr.getMaxX(), gr.getMaxY()});
    const b2Vec2 rightBottomLeft = getPosInVexel({gr.getMinX(), gr.getMinY()});
    const b2Vec2 rightBottomRight = getPosInVexel({gr.getMaxX(), gr.getMinY()});

    const float wall = GameValues::FIELD_WALL_RESTITUTION;
    const float back = GameValues::GOAL_RESTITUTION;
    const float friction = GameValues::FIELD_WALL_FRICTION;
    // Long walls, then the side walls up to the goal mouths, which stay open.
    DrawerUtil::createFixtureEdge(ground, playTopLeft, playTopRight, wall, friction);
    DrawerUtil::createFixtureEdge(ground, playBottomLeft, playBottomRight, wall, friction);
    DrawerUtil::createFixtureEdge(ground, playTopLeft, leftTopRight, wall, friction);
    DrawerUtil::createFixtureEdge(ground, playBottomLeft, leftBottomRight, wall, friction);
    DrawerUtil::createFixtureEdge(ground, playTopRight, rightTopLeft, wall, friction);
    DrawerUtil::createFixtureEdge(ground, playBottomRight, rightBottomLeft, wall, friction);
    // Each goal is a pocket: a dead back edge stops the ball, its sides are elastic.
    DrawerUtil::createFixtureEdge(ground, leftTopLeft, leftBottomLeft, back, friction);
    DrawerUtil::createFixtureEdge(ground, leftTopLeft, leftTopRight, wall, friction);
    DrawerUtil::createFixtureEdge(ground, leftBottomLeft, leftBottomRight, wall, friction);
    DrawerUtil::createFixtureEdge(ground, rightTopRight, rightBottomRight, back, friction);
    DrawerUtil::createFixtureEdge(ground, rightTopLeft, rightTopRight, wall, friction);
    DrawerUtil::createFixtureEdge(ground, rightBottomLeft, rightBottomRight, wall, friction);
}

void Field::getRectEdges(const engine::Rect& r, engine::Vec2 out[4]) {
    out[0] = engine::Vec2(r.getMinX(), r.getMinY());
    out[1] = engine::Vec2(r.getMaxX(), r.getMinY());
    out[2] = engine::Vec2(r.getMaxX(), r.getMaxY());
    out[3] = engine::Vec2(r.getMinX(), r.getMaxY());
}

float Field::calculateDistance(const engine::Vec2& a, const engine::Vec2& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool Field::isPosInsideRect(const engine::Vec2& p, const engine::Rect& r) {
    return r.getMinX() < p.x && p.x < r.getMaxX() && r.getMinY() < p.y && p.y < r.getMaxY();
}

bool Field::isPosInsideRectWidhtBorder(const engine::Vec2& p, const engine::Rect& r) {
    return r.getMinX() <= p.x && p.x <= r.getMaxX() && r.getMinY() <= p.y && p.y <= r.getMaxY();
}

bool Field::isRectInsideRect(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.getMinX() > outer.getMinX() && inner.getMinY() > outer.getMinY() &&
           inner.getMaxX() < outer.getMaxX() && inner.getMaxY() < outer.getMaxY();
}
