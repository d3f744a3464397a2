/*
 * Derives the whole pitch geometry from the size of one strip and a set of layout ratios, then
 * builds the physics walls and the pictures from it. The constructor works from the outside in:
 * field with walls, play area, goals and boxes, then piece, ball and goalkeeper sizes, each step
 * reading earlier results. The collision and drawing methods are const and only read that
 * geometry, so what is seen and what is hit share the same rectangles. Screen points and physics
 * metres differ by one scale factor and an origin, which for physics is the bottom-left corner of
 * the play area.
 */
#include "field/Field.h"

#include <cmath>
#include <initializer_list>

#include "config/GamePositions.h"
#include "config/GameValues.h"
#include "config/Layout.h"
#include "config/Resources.h"
#include "engine/node/Node.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Sprite.h"
#include "field/DrawerUtil.h"

Field::Field(const engine::Rect& b, int theme, MarkType /*markType*/) : theme(theme), bounds(b) {
    wallThickness = b.size.height * Layout::HEIGHT_RATIO__FIELD_TO_WALL_THICKNESS;

    // The pitch keeps its proportions and the full height; only the strip's width and height are read.
    const float fieldWidth = b.size.height * Layout::getFieldRatio();
    // Centred across the strip: with a strip of 1280x720 and a ratio of 1.5, the field would be
    // 1080 wide and start at x = 100. A strip narrower than the field gives a negative x.
    fieldRect = engine::Rect((b.size.width - fieldWidth) / 2, 0, fieldWidth, b.size.height);

    const float t = wallThickness;
    // The walls take their thickness off all four sides, so the play area is the space between
    // their inner faces.
    playArea = engine::Rect(fieldRect.origin.x + t, fieldRect.origin.y + t, fieldRect.size.width - 2 * t,
                            fieldRect.size.height - 2 * t);

    // The width alone sets the scale and one factor serves both axes, so the height in metres
    // follows from the pitch's proportions.
    pointsPerMetre = playArea.size.width / Layout::BASE_GAME_FIELD_WIDTH;
    maxPull = playArea.size.width * Layout::RATIO__FIELD_WIDTH_TO_MAX_PULL;

    const float goalHeight = playArea.size.height * Layout::HEIGHT_RATIO__FIELD_TO_GOAL;
    const float goalWidth = goalHeight * Layout::RATIO__GOAL_WIDTH_TO_HEIGHT;
    const float outerWidth = playArea.size.width * Layout::WIDTH_RATIO__FIELD_TO_GOAL_OUTER_AREA;
    const float outerHeight = playArea.size.height * Layout::HEIGHT_RATIO__FIELD_TO_GOAL_OUTER_AREA;
    const float innerWidth = outerWidth * Layout::WIDTH_RATIO__GOAL_OUTER_AREA_TO_GOAL_INNER_AREA;
    const float innerHeight = outerHeight * Layout::HEIGHT_RATIO__GOAL_OUTER_AREA_TO_GOAL_INNER_AREA;
    // These calls read playArea, which therefore has to be final by now. The goals pass true to
    // lie behind the goal line, the boxes false to lie in front of it.
    for (Side s : {LEFT, RIGHT}) goalRect[s] = getGoalAreaRect(goalWidth, goalHeight, s, true);
    for (Side s : {LEFT, RIGHT}) outerAreaRect[s] = getGoalAreaRect(outerWidth, outerHeight, s, false);
    for (Side s : {LEFT, RIGHT}) innerAreaRect[s] = getGoalAreaRect(innerWidth, innerHeight, s, false);

    // Both follow the play area's height, not its width.
    pieceDiameter = playArea.size.height * Layout::RATIO__FIELD_TO_BUTTON;
    ballDiameter = playArea.size.height * Layout::RATIO__FIELD_TO_BALL;

    // Both goals have the same size, so the left one stands for either.
    keeperHeight = goalRect[LEFT].size.height * Layout::RATIO__GOAL_TO_GOAL_KEEPER;
    keeperWidth = keeperHeight * Layout::RATIO__GOAL_KEEPER_HEIGHT_TO_WIDTH;
}

// A side other than RIGHT is read as LEFT, which keeps the array index in range, and an area
// outside the cases yields the whole play area.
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

// Centres the rectangle on the play area's height and lets it touch the goal line from outside
// (goal) or inside (box). With a play area from x = 40 to 1040 and a width of 50, the goals span
// -10 to 40 and 1040 to 1090, the boxes 40 to 90 and 990 to 1040.
engine::Rect Field::getGoalAreaRect(float width, float height, Side side, bool isGoal) const {
    const float y = playArea.getMinY() + (playArea.size.height - height) / 2;
    float x;
    if (side == LEFT)
        x = isGoal ? playArea.getMinX() - width : playArea.getMinX();
    else
        x = isGoal ? playArea.getMaxX() : playArea.getMaxX() - width;
    return engine::Rect(x, y, width, height);
}

engine::Vec2 Field::getBallStartingPos() const {
    return engine::Vec2(playArea.getMidX(), playArea.getMidY());
}

// The goalkeeper starts at the centre of the inner box, the same box that drawGoalKeeperArea()
// works with.
engine::Vec2 Field::getGoalKeeperStartingPos(Side side) const {
    const engine::Rect& r = innerAreaRect[side == RIGHT ? RIGHT : LEFT];
    return engine::Vec2(r.getMidX(), r.getMidY());
}

engine::Vec2 Field::getBallGoalShootPos(Side side) const {
    engine::Vec2 p = getGoalKeeperStartingPos(side);
    // Half of each width puts the ball against the goalkeeper on the side facing the middle: a
    // goalkeeper 20 wide and a ball of 16 give centres 18 apart.
    const float offset = (keeperWidth + ballDiameter) / 2;
    p.x += side == RIGHT ? -offset : offset;
    return p;
}

engine::Vec2 Field::getFaultKickPos(Side side) const {
    // The constant is the left side's fraction of the width; the right side mirrors it, so 0.2
    // would become 0.8. The height fraction is the same for both.
    const float fx = side == RIGHT ? 1 - GamePositions::FAULT_KICK_X : GamePositions::FAULT_KICK_X;
    return getPosInPlayArea(fx, GamePositions::FAULT_KICK_Y);
}

// Fractions count from the bottom-left corner, so (0.5, 0.5) is the centre spot. They are not
// clamped: values below 0 or above 1 land outside the play area.
engine::Vec2 Field::getPosInPlayArea(float fx, float fy) const {
    return engine::Vec2(playArea.getMinX() + fx * playArea.size.width,
                        playArea.getMinY() + fy * playArea.size.height);
}

// For lengths only: no origin is added, so positions have to go through getPosInDevice() instead.
float Field::getDistanceInDevice(float metres) const {
    return metres * pointsPerMetre;
}

float Field::getDistanceInVexel(float points) const {
    return points / pointsPerMetre;
}

// Scales first and then shifts by the play area's corner; getPosInVexel() undoes the two in
// reverse. With 50 points per metre and the corner at (100, 20), (2, 1) becomes (200, 70) and back
// again.
engine::Vec2 Field::getPosInDevice(const b2Vec2& p) const {
    return engine::Vec2(p.x * pointsPerMetre + playArea.getMinX(), p.y * pointsPerMetre + playArea.getMinY());
}

b2Vec2 Field::getPosInVexel(const engine::Vec2& p) const {
    return b2Vec2((p.x - playArea.getMinX()) / pointsPerMetre, (p.y - playArea.getMinY()) / pointsPerMetre);
}

// The range for the centre of an object of size `s` that must stay within `r` and keep `margin`
// from its edges. For a width of 100 from x = 0, an object 20 wide and a margin of 5, centres run
// from 15 to 85. An object too large for the rectangle gives a negative size.
engine::Rect Field::getBounds(const engine::Rect& r, const engine::Size& s, float margin) const {
    return engine::Rect(r.origin.x + s.width / 2 + margin, r.origin.y + s.height / 2 + margin,
                        r.size.width - s.width - 2 * margin, r.size.height - s.height - 2 * margin);
}

namespace {

/// The corners of a rectangle, physics metres.
struct Corners {
    b2Vec2 topLeft, topRight, bottomLeft, bottomRight;
};

}  // namespace

// Fixture coordinates are relative to the body, so `ground` has to sit unrotated at the physics
// origin for the edges to match the picture.
void Field::addCollision(b2Body* ground) const {
    auto corners = [this](const engine::Rect& r) {
        return Corners{getPosInVexel({r.getMinX(), r.getMaxY()}), getPosInVexel({r.getMaxX(), r.getMaxY()}),
                       getPosInVexel({r.getMinX(), r.getMinY()}), getPosInVexel({r.getMaxX(), r.getMinY()})};
    };
    const Corners play = corners(playArea);
    const Corners left = corners(goalRect[LEFT]);
    const Corners right = corners(goalRect[RIGHT]);

    const float wall = GameValues::FIELD_WALL_RESTITUTION;
    const float back = GameValues::GOAL_RESTITUTION;
    const float friction = GameValues::FIELD_WALL_FRICTION;
    // Long walls, then the side walls up to the goal mouths, which stay open.
    DrawerUtil::createFixtureEdge(ground, play.topLeft, play.topRight, wall, friction);
    DrawerUtil::createFixtureEdge(ground, play.bottomLeft, play.bottomRight, wall, friction);
    // The goal's inner edge lies on the play area's edge, so this segment is vertical and ends
    // exactly where the goal's own side begins, leaving no gap at the post.
    DrawerUtil::createFixtureEdge(ground, play.topLeft, left.topRight, wall, friction);
    DrawerUtil::createFixtureEdge(ground, play.bottomLeft, left.bottomRight, wall, friction);
    DrawerUtil::createFixtureEdge(ground, play.topRight, right.topLeft, wall, friction);
    DrawerUtil::createFixtureEdge(ground, play.bottomRight, right.bottomLeft, wall, friction);
    // Each goal is a pocket: a dead back edge stops the ball, its sides are elastic.
    DrawerUtil::createFixtureEdge(ground, left.topLeft, left.bottomLeft, back, friction);
    DrawerUtil::createFixtureEdge(ground, left.topLeft, left.topRight, wall, friction);
    DrawerUtil::createFixtureEdge(ground, left.bottomLeft, left.bottomRight, wall, friction);
    DrawerUtil::createFixtureEdge(ground, right.topRight, right.bottomRight, back, friction);
    DrawerUtil::createFixtureEdge(ground, right.topLeft, right.topRight, wall, friction);
    DrawerUtil::createFixtureEdge(ground, right.bottomLeft, right.bottomRight, wall, friction);
}

namespace {

using Resources::FIELD_BACKGROUND_BORDER_THEME_2;
constexpr int BORDERED_THEME = 2;
constexpr float LINE_RADIUS = 1.5f;  // points: half the thickness of every marking line
constexpr float DASHED_LINE_ALPHA = 0.4f;
constexpr int MIDDLE_LINE_DASHES = 16;
constexpr int LEFT_GOAL_Z = 200;
constexpr int RIGHT_GOAL_Z = 201;
constexpr float TWO_PI = 2 * engine::PI;

// The content size of a picture, or zero when it cannot be loaded. The measuring sprite is never shown.
engine::Size pictureSize(const std::string& path) {
    engine::Sprite* probe = engine::Sprite::create(path);
    return probe ? probe->getContentSize() : engine::Size::ZERO;
}

}  // namespace

// The goals go to `layer`, where their z orders place them over the pieces, while the background,
// walls and markings go to `ground`. Without a separate ground, everything shares the one layer.
void Field::draw(engine::Node* layer, engine::Node* ground) const {
    if (!ground) ground = layer;
    addBackground(ground);
    addWalls(ground);
    drawMarksGrass(ground);
    addGoalPosts(layer);
}

void Field::addBackground(engine::Node* layer) const {
    const engine::Rect& b = bounds;
    engine::Sprite* background = engine::Sprite::create(Resources::getFieldBackground(theme));
    // Without a usable picture nothing is added, not even the borders, and the size test below
    // keeps the scale divisions away from 0.
    if (!background) return;
    const engine::Size picture = background->getContentSize();
    if (picture.width <= 0 || picture.height <= 0) return;
    float scaleX = b.size.width / picture.width;

    if (theme == BORDERED_THEME) {
        // In this theme the background covers just the play area's width and a border picture
        // fills the rest on each side. For a strip of 1280 and a play area of 1000, each border is
        // 140 wide, with centres at 70 and 1210.
        scaleX = playArea.size.width / picture.width;
        const engine::Size border = pictureSize(FIELD_BACKGROUND_BORDER_THEME_2);
        if (border.width > 0 && border.height > 0) {
            const float borderScaleX = ((b.size.width - playArea.size.width) / 2) / border.width;
            const float borderScaleY = b.size.height / border.height;
            const float shownWidth = border.width * borderScaleX;
            DrawerUtil::addSprite(layer, FIELD_BACKGROUND_BORDER_THEME_2, borderScaleX, borderScaleY,
                                  shownWidth / 2, b.getMidY());
            DrawerUtil::addSprite(layer, FIELD_BACKGROUND_BORDER_THEME_2, borderScaleX, borderScaleY,
                                  b.size.width - shownWidth / 2, b.getMidY());
        }
    }

    // The two axes are scaled separately, so the picture is stretched to the strip's full height
    // whatever its own proportions are.
    background->setScale(scaleX, b.size.height / picture.height);
    background->setPosition(b.getMidX(), b.getMidY());
    layer->addChild(background, 0);
}

void Field::addWalls(engine::Node* layer) const {
    const float t = wallThickness;
    const engine::Rect& f = fieldRect;
    const engine::Rect& p = playArea;

    const engine::Size wall = pictureSize(Resources::FIELD_WALL_BOTTOM);
    if (wall.width > 0 && wall.height > 0) {
        // The long walls stop one thickness short of each end, where the square corner pieces sit.
        const float sx = (f.size.width - 2 * t) / wall.width;
        const float sy = t / wall.height;
        // The negative y factor turns the bottom picture over to serve as the top wall. The lower
        // one can use t / 2 directly because fieldRect starts at y = 0.
        DrawerUtil::addSprite(layer, Resources::FIELD_WALL_BOTTOM, sx, -sy, f.getMidX(), f.getMaxY() - t / 2);
        DrawerUtil::addSprite(layer, Resources::FIELD_WALL_BOTTOM, sx, sy, f.getMidX(), t / 2);
    }

    const engine::Size side = pictureSize(Resources::FIELD_WALL_BOTTOM_LEFT);
    if (side.width > 0 && side.height > 0) {
        // One segment runs from a corner to the goal mouth.
        const float len = (p.size.height - goalRect[LEFT].size.height) / 2;
        // The picture's width is fitted to the wall's thickness and its height to the segment, for
        // example (640 - 200) / 2 = 220 for a play area 640 high and a goal of 200.
        const float sx = t / side.width;
        const float sy = len / side.height;
        const float offset = len / 2;
        const std::string& path = Resources::FIELD_WALL_BOTTOM_LEFT;
        // One picture serves all four segments: a negative x factor mirrors it to the right side,
        // a negative y factor to the top.
        DrawerUtil::addSprite(layer, path, sx, -sy, p.getMinX() - t / 2, p.getMaxY() - offset);
        DrawerUtil::addSprite(layer, path, -sx, -sy, p.getMaxX() + t / 2, p.getMaxY() - offset);
        DrawerUtil::addSprite(layer, path, sx, sy, p.getMinX() - t / 2, p.getMinY() + offset);
        DrawerUtil::addSprite(layer, path, -sx, sy, p.getMaxX() + t / 2, p.getMinY() + offset);
    }

    const engine::Size corner = pictureSize(Resources::FIELD_WALL_BOTTOM_LEFT_CORNER);
    if (corner.width > 0 && corner.height > 0) {
        const float sx = t / corner.width;
        const float sy = t / corner.height;
        const std::string& path = Resources::FIELD_WALL_BOTTOM_LEFT_CORNER;
        // The corners are mirrored like the side walls, but placed from fieldRect, since they lie
        // outside the play area on both axes.
        DrawerUtil::addSprite(layer, path, sx, sy, f.getMinX() + t / 2, f.getMinY() + t / 2);
        DrawerUtil::addSprite(layer, path, sx, -sy, f.getMinX() + t / 2, f.getMaxY() - t / 2);
        DrawerUtil::addSprite(layer, path, -sx, sy, f.getMaxX() - t / 2, f.getMinY() + t / 2);
        DrawerUtil::addSprite(layer, path, -sx, -sy, f.getMaxX() - t / 2, f.getMaxY() - t / 2);
    }

    const engine::Size logo = pictureSize(Resources::FIELD_WALL_LOGO);
    if (logo.width > 0 && logo.height > 0) {
        // One factor for both axes keeps the logo's proportions; its height is a share of the
        // wall's thickness.
        const float s = t * Layout::RATIO__WALL_THICKNESS_TO_WALL_LOGO_HEIGHT / logo.height;
        const float w = logo.width * s;
        const int n = Layout::NUMBER_OF_LOGOS;
        // The row spans the play area exactly: first logo flush left, last flush right.
        for (int i = 0; i < n; ++i) {
            // The centres share out the width less one logo: 4 logos of 100 across 1000 sit at 50,
            // 350, 650 and 950 from the left edge. The division by n - 1 needs at least two logos.
            const float x = p.getMinX() + w / 2 + i * (p.size.width - w) / (n - 1);
            DrawerUtil::addSprite(layer, Resources::FIELD_WALL_LOGO, s, s, x, f.getMaxY() - t / 2);
            DrawerUtil::addSprite(layer, Resources::FIELD_WALL_LOGO, s, s, x, t / 2);
        }
    }
}

void Field::addGoalPosts(engine::Node* layer) const {
    const engine::Size goal = pictureSize(Resources::GOAL);
    if (goal.width <= 0 || goal.height <= 0) return;
    // Both goals are the same size, so one pair of factors fits them. The picture is used as it is
    // on the right and mirrored by -a on the left.
    const float a = goalRect[LEFT].size.width / goal.width;
    const float b = goalRect[LEFT].size.height / goal.height;
    // Above pieces, ball and goalkeepers, so a ball in the goal shows through the net.
    const struct {
        Side side;
        float scaleX;
        int z;
    } goals[] = {{LEFT, -a, LEFT_GOAL_Z}, {RIGHT, a, RIGHT_GOAL_Z}};
    for (const auto& g : goals) {
        engine::Sprite* sprite = engine::Sprite::create(Resources::GOAL);
        if (!sprite) continue;
        sprite->setScale(g.scaleX, b);
        sprite->setPosition(goalRect[g.side].getMidX(), goalRect[g.side].getMidY());
        layer->addChild(sprite, g.z);
    }
}

void Field::drawMarksGrass(engine::Node* layer) const {
    const engine::Color4F& white = Resources::WHITE;
    const engine::Rect& p = playArea;
    const float w = p.size.width;

    // This node stays at the layer's origin, so straight lines and spots can use the layer's
    // coordinates. The circle and arcs get nodes of their own because they are drawn around the
    // node's position.
    engine::DrawNode* lines = engine::DrawNode::create(2);
    layer->addChild(lines);
    drawPerimeterLines(lines, p, white);
    drawMiddleLine(lines, p, true, white);
    const float markRadius = w * Layout::RATIO__FIELD_WIDTH_TO_BALL_MARK_RADIUS;
    DrawerUtil::createFilledCircle(lines, markRadius, p.getMidX(), p.getMidY(), white, false, white);

    engine::DrawNode* centreCircle = engine::DrawNode::create(2);
    centreCircle->setPosition(p.getMidX(), p.getMidY());
    layer->addChild(centreCircle);
    DrawerUtil::createCircle(centreCircle, w * Layout::CENTRAL_CIRCLE_RADIUS, 0, TWO_PI, white);

    // Quarter circles inside the play area, one per corner.
    const float cornerRadius = w * Layout::FIELD_CORNER_ARC_RADIUS;
    // Angles run counter-clockwise from +x, so the quarter that opens into the pitch from the
    // top-left corner goes from 270 to 360 degrees.
    const struct {
        float x, y, from, to;
    } corners[] = {
        {p.getMinX(), p.getMaxY(), 3 * engine::PI / 2, TWO_PI},
        {p.getMinX(), p.getMinY(), 0, engine::PI / 2},
        {p.getMaxX(), p.getMaxY(), engine::PI, 3 * engine::PI / 2},
        {p.getMaxX(), p.getMinY(), engine::PI / 2, engine::PI},
    };
    for (const auto& c : corners) {
        engine::DrawNode* arc = engine::DrawNode::create(2);
        layer->addChild(arc);
        DrawerUtil::drawArc(arc, cornerRadius, c.from, c.to, c.x, c.y, white);
    }

    drawMarksGrassGoals(lines, white, markRadius);

    // Half circles in front of the large boxes, bulging towards the middle.
    const float boxArcRadius = w * Layout::GOAL_OUTER_AREA_SEMI_CIRCLE_RADIUS;
    const engine::Rect& outerL = outerAreaRect[LEFT];
    const engine::Rect& outerR = outerAreaRect[RIGHT];
    // The left arc ends at 450 degrees instead of 90 because the dots are placed at rising angles;
    // going from 270 to 90 would draw nothing.
    const struct {
        float x, y, from, to;
    } boxArcs[] = {
        {outerL.getMaxX(), outerL.getMidY(), 3 * engine::PI / 2, 5 * engine::PI / 2},
        {outerR.getMinX(), outerR.getMidY(), engine::PI / 2, 3 * engine::PI / 2},
    };
    for (const auto& c : boxArcs) {
        engine::DrawNode* arc = engine::DrawNode::create(2);
        layer->addChild(arc);
        DrawerUtil::drawArc(arc, boxArcRadius, c.from, c.to, c.x, c.y, white);
    }
}

void Field::drawPerimeterLines(engine::DrawNode* node, const engine::Rect& r,
                               const engine::Color4F& colour) const {
    const engine::Vec2 bl(r.getMinX(), r.getMinY()), br(r.getMaxX(), r.getMinY());
    const engine::Vec2 tl(r.getMinX(), r.getMaxY()), tr(r.getMaxX(), r.getMaxY());
    node->drawSegment(bl, br, LINE_RADIUS, colour);
    node->drawSegment(bl, tl, LINE_RADIUS, colour);
    node->drawSegment(br, tr, LINE_RADIUS, colour);
    node->drawSegment(tl, tr, LINE_RADIUS, colour);
}

void Field::drawMiddleLine(engine::DrawNode* node, const engine::Rect& r, bool solid,
                           const engine::Color4F& colour) const {
    const float x = r.getMidX();
    if (solid) {
        node->drawSegment(engine::Vec2(x, r.getMaxY()), engine::Vec2(x, r.getMinY()), LINE_RADIUS, colour);
        return;
    }
    // The dashed form replaces the colour's own alpha, so a translucent colour passed in does not
    // make the line fainter still.
    const engine::Color4F faded(colour.r, colour.g, colour.b, DASHED_LINE_ALPHA);
    const float step = r.size.height / MIDDLE_LINE_DASHES;
    for (int i = 0; i < MIDDLE_LINE_DASHES; ++i) {
        // Each dash fills the middle half of its step: for a height of 640 the step is 40, the
        // first dash runs from 10 to 30 above the bottom edge and the next starts at 50. The line
        // therefore begins and ends with a gap of 10.
        const float y = r.getMinY() + step * (i + 0.25f);
        node->drawSegment(engine::Vec2(x, y), engine::Vec2(x, y + step / 2), LINE_RADIUS, faded);
    }
}

void Field::drawMarksGrassGoals(engine::DrawNode* node, const engine::Color4F& colour,
                                float markRadius) const {
    const struct {
        const engine::Rect* box;
        bool left;
    } boxes[] = {{&outerAreaRect[LEFT], true},
                 {&innerAreaRect[LEFT], true},
                 {&outerAreaRect[RIGHT], false},
                 {&innerAreaRect[RIGHT], false}};
    for (const auto& b : boxes) {
        const engine::Rect& r = *b.box;
        // The side on the goal line is the touch line itself.
        const float facing = b.left ? r.getMaxX() : r.getMinX();
        // Only three sides are drawn here; drawPerimeterLines() supplies the fourth.
        node->drawSegment({r.getMinX(), r.getMinY()}, {r.getMaxX(), r.getMinY()}, LINE_RADIUS, colour);
        node->drawSegment({r.getMinX(), r.getMaxY()}, {r.getMaxX(), r.getMaxY()}, LINE_RADIUS, colour);
        node->drawSegment({facing, r.getMinY()}, {facing, r.getMaxY()}, LINE_RADIUS, colour);
    }
    // Measured from the goal line as a multiple of the large box's width, and used with opposite
    // signs so that both spots lie equally far from their goals.
    const float markOffset =
        Layout::RATIO_GOAL_OUTER_AREA_WIDTH_TO_BALL_MARK * outerAreaRect[LEFT].size.width;
    DrawerUtil::createFilledCircle(node, markRadius, playArea.getMinX() + markOffset,
                                   outerAreaRect[LEFT].getMidY(), colour, false, colour);
    // The boxes are all centred on the play area's height, so the inner one gives the same y as
    // the outer one used on the left.
    DrawerUtil::createFilledCircle(node, markRadius, playArea.getMaxX() - markOffset,
                                   innerAreaRect[RIGHT].getMidY(), colour, false, colour);
}

// Darkens the strip except for one inner box. Five rectangles cover what surrounds the two boxes,
// and a sixth covers the box of `side` itself, so the box on the opposite side stays clear.
void Field::drawGoalKeeperArea(engine::DrawNode* node, Side side) const {
    const engine::Rect& b = bounds;
    const engine::Rect& l = innerAreaRect[LEFT];
    const engine::Rect& r = innerAreaRect[RIGHT];
    const float across = r.getMaxX() - l.getMinX();
    // The pieces share edges without overlapping, since the translucent fill would look darker
    // where two met. The strip above can reuse l.getMinY() as its height because the boxes are
    // centred: in a height of 720, a box from 260 to 460 leaves 260 on both sides.
    const engine::Rect shades[] = {
        engine::Rect(0, 0, l.getMinX(), b.size.height),                           // left of the boxes
        engine::Rect(r.getMaxX(), 0, b.size.width - r.getMaxX(), b.size.height),  // right of them
        engine::Rect(l.getMinX(), 0, across, l.getMinY()),                        // below them
        engine::Rect(l.getMinX(), l.getMaxY(), across, l.getMinY()),              // above them
        engine::Rect(l.getMaxX(), l.getMinY(), r.getMinX() - l.getMaxX(), l.size.height),  // between
        innerAreaRect[side == RIGHT ? RIGHT : LEFT],
    };
    const engine::Color4F fill(0, 0, 0, 170.0f / 255);
    const engine::Color4F border(0, 0, 0, 85.0f / 255);
    for (const engine::Rect& shade : shades) {
        engine::Vec2 corners[4];
        getRectEdges(shade, corners);
        node->drawPolygon(corners, 4, fill, 0.000001f, border);
    }
}

// The corners go counter-clockwise from the bottom left, so neighbours in the array are joined by
// a side; another order could make the polygon cross itself. `out` must have room for four.
void Field::getRectEdges(const engine::Rect& r, engine::Vec2 out[4]) {
    out[0] = engine::Vec2(r.getMinX(), r.getMinY());
    out[1] = engine::Vec2(r.getMaxX(), r.getMinY());
    out[2] = engine::Vec2(r.getMaxX(), r.getMaxY());
    out[3] = engine::Vec2(r.getMinX(), r.getMaxY());
}

float Field::calculateDistance(const engine::Vec2& a, const engine::Vec2& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The comparisons are strict: a point on an edge is outside, and a rectangle without width or
// height contains nothing.
bool Field::isPosInsideRect(const engine::Vec2& p, const engine::Rect& r) {
    return r.getMinX() < p.x && p.x < r.getMaxX() && r.getMinY() < p.y && p.y < r.getMaxY();
}

// Here the edges count as inside, so a point at exactly getMaxX() is accepted where
// isPosInsideRect() refuses it.
bool Field::isPosInsideRectWidhtBorder(const engine::Vec2& p, const engine::Rect& r) {
    return r.getMinX() <= p.x && p.x <= r.getMaxX() && r.getMinY() <= p.y && p.y <= r.getMaxY();
}

// Touching an edge is already enough to fail, so a rectangle is not inside itself.
bool Field::isRectInsideRect(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.getMinX() > outer.getMinX() && inner.getMinY() > outer.getMinY() &&
           inner.getMaxX() < outer.getMaxX() && inner.getMaxY() < outer.getMaxY();
}
