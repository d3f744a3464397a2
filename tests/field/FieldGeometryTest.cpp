// Geometry of the pitch for a 1280 x 720 screen under a 108-point HUD, and the rules of the helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "field/Field.h"

namespace {

// Pins the pitch layout that Field computes from a strip of screen, and the rules of its rectangle
// and distance helpers. One test compares the 1280 x 612 layout with printed figures; the others
// check relations that must hold for it: goals against the play area, boxes inside it, and the two
// sides as mirror images. Expected positions are in screen points with y growing upwards, while
// the b2Vec2 values are metres measured from the play area's bottom-left corner. The tests share
// only this constant strip, and each builds its own Field, so they can run in any order.
const engine::Rect kBounds(0, 0, 1280, 612);

// One named figure to compare. Keeping the figures in rows lets a single loop check them all and
// print the name of whichever drifts.
struct Expected {
    std::string name;
    float actual;
    float value;
    float tolerance;  // half a unit of the last printed digit
};

constexpr float D2 = 0.005f;
constexpr float D3 = 0.0005f;
constexpr float D1 = 0.05f;

// Expands a rectangle into four rows named after its parts, such as "playArea.width", so that a
// failure points at one coordinate instead of the whole rectangle.
std::vector<Expected> rectRows(const std::string& name, const engine::Rect& r, float x, float y, float w,
                               float h, float tol) {
    return {{name + ".x", r.origin.x, x, tol},
            {name + ".y", r.origin.y, y, tol},
            {name + ".width", r.size.width, w, tol},
            {name + ".height", r.size.height, h, tol}};
}

TEST(FieldGeometry, ReproducesTheWorkedExampleFor1280x612) {
    // The figures hang together. The field is 899.64 wide, so it starts at (1280 - 899.64) / 2 =
    // 190.18; one wall of 24.48 further in, the play area starts at 214.66. Its width is 899.64 -
    // 2 * 24.48 = 850.68, which at 57.869 points per metre is 14.7 m. A change to one of these
    // figures usually moves several rows.
    const Field f(kBounds, 0, Field::DEFAULT_MARKS);
    std::vector<Expected> rows = {
        {"wallThickness", f.wallThickness, 24.48f, D2},
        {"pointsPerMetre", f.pointsPerMetre, 57.869f, D3},
        {"playHeightMetres", f.playArea.size.height / f.pointsPerMetre, 9.729f, D3},
        {"maxPull", f.maxPull, 212.67f, D2},
        {"pieceDiameter", f.pieceDiameter, 84.456f, D3},
        {"ballDiameter", f.ballDiameter, 30.967f, D3},
        {"keeperWidth", f.keeperWidth, 19.706f, D3},
        {"keeperHeight", f.keeperHeight, 78.826f, D3},
        {"keeperStart.x", f.getGoalKeeperStartingPos(Field::LEFT).x, 249.113f, D3},
        {"keeperStart.y", f.getGoalKeeperStartingPos(Field::LEFT).y, 306.0f, D1},
        {"ballShoot.x", f.getBallGoalShootPos(Field::LEFT).x, 274.449f, D3},
        {"ballShoot.y", f.getBallGoalShootPos(Field::LEFT).y, 306.0f, D1},
        {"faultKick.x", f.getFaultKickPos(Field::LEFT).x, 512.398f, D3},
        {"faultKick.y", f.getFaultKickPos(Field::LEFT).y, 306.0f, D1},
    };
    // Captures rows by reference, so each call grows the same table that the loop below reads.
    auto add = [&rows](std::vector<Expected> more) { rows.insert(rows.end(), more.begin(), more.end()); };
    add(rectRows("fieldRect", f.fieldRect, 190.18f, 0, 899.64f, 612, D2));
    add(rectRows("playArea", f.playArea, 214.66f, 24.48f, 850.68f, 563.04f, D2));
    // The left goal ends where the play area begins: 135.834 + 78.826 = 214.66. The right goal
    // starts at the other end, 214.66 + 850.68 = 1065.34.
    add(rectRows("goalRect[LEFT]", f.goalRect[Field::LEFT], 135.834f, 207.468f, 78.826f, 197.064f, D3));
    add(rectRows("goalRect[RIGHT]", f.goalRect[Field::RIGHT], 1065.34f, 207.468f, 78.826f, 197.064f, D3));
    add(rectRows("outerAreaRect[LEFT]", f.outerAreaRect[Field::LEFT], 214.66f, 120.197f, 153.122f, 371.606f,
                 D3));
    // The right-hand boxes are placed back from the play area's right edge: 912.218 + 153.122 =
    // 1065.34, and for the inner box 996.435 + 68.905 = 1065.34.
    add(rectRows("outerAreaRect[RIGHT]", f.outerAreaRect[Field::RIGHT], 912.218f, 120.197f, 153.122f,
                 371.606f, D3));
    add(rectRows("innerAreaRect[LEFT]", f.innerAreaRect[Field::LEFT], 214.66f, 183.370f, 68.905f, 245.260f,
                 D3));
    add(rectRows("innerAreaRect[RIGHT]", f.innerAreaRect[Field::RIGHT], 996.435f, 183.370f, 68.905f, 245.260f,
                 D3));
    // EXPECT rather than ASSERT, so one run lists every figure that is off.
    for (const Expected& e : rows) EXPECT_NEAR(e.actual, e.value, e.tolerance) << e.name;
    EXPECT_EQ(f.theme, 0);
}

TEST(FieldGeometry, PitchIgnoresTheOriginOfItsBoundsAndCentresInTheStrip) {
    // The strip always starts at x = 0 and the pitch stands on y = 0, wherever the bounds lie.
    const Field moved(engine::Rect(50, 40, 1280, 612), 1, Field::DEFAULT_MARKS);
    // The same x as for bounds at the origin: the 50 and 40 of the bounds leave the pitch where it
    // was, though the bounds member still keeps them.
    EXPECT_NEAR(moved.fieldRect.origin.x, 190.18f, D2);
    EXPECT_FLOAT_EQ(moved.fieldRect.origin.y, 0);
    EXPECT_FLOAT_EQ(moved.bounds.origin.x, 50);
    EXPECT_EQ(moved.theme, 1);

    // A strip narrower than the pitch: the pitch overflows it equally on both sides.
    const Field narrow(engine::Rect(0, 0, 800, 612), 0, Field::DEFAULT_MARKS);
    // With the 899.64-wide pitch, the origin is (800 - 899.64) / 2 = -49.82. The height still
    // fills the strip, so the pitch is not shrunk to fit the width.
    EXPECT_LT(narrow.fieldRect.origin.x, 0);
    EXPECT_NEAR(narrow.fieldRect.getMidX(), 400, D3);
    EXPECT_FLOAT_EQ(narrow.fieldRect.size.height, 612);
}

TEST(FieldGeometry, FieldAreaRectPicksTheRectangleOfTheSideAndFallsBackToThePlayArea) {
    const Field f(kBounds, 0, Field::DEFAULT_MARKS);
    struct Case {
        // A plain int, so that the table can also hold 3 and -1, which stand for no named area and
        // must give the play area on either side.
        int area;
        Field::Side side;
        // Points into f, so the expected rectangle is the member itself and f has to outlive the
        // table.
        const engine::Rect* expected;
    };
    const Case cases[] = {
        {Field::GOAL_OUTER_AREA, Field::LEFT, &f.outerAreaRect[Field::LEFT]},
        {Field::GOAL_OUTER_AREA, Field::RIGHT, &f.outerAreaRect[Field::RIGHT]},
        {Field::GOAL_INNER_AREA, Field::LEFT, &f.innerAreaRect[Field::LEFT]},
        {Field::GOAL_INNER_AREA, Field::RIGHT, &f.innerAreaRect[Field::RIGHT]},
        {Field::GOAL_MOUTH, Field::LEFT, &f.goalRect[Field::LEFT]},
        {Field::GOAL_MOUTH, Field::RIGHT, &f.goalRect[Field::RIGHT]},
        {3, Field::LEFT, &f.playArea},
        {3, Field::RIGHT, &f.playArea},
        {-1, Field::RIGHT, &f.playArea},
    };
    for (const Case& c : cases) {
        // The result is compared by value, part by part, because the test asks which rectangle was
        // chosen and not where it is stored.
        const engine::Rect r = f.getFieldAreaRect(static_cast<Field::Area>(c.area), c.side);
        EXPECT_FLOAT_EQ(r.origin.x, c.expected->origin.x) << "area " << c.area << " side " << c.side;
        EXPECT_FLOAT_EQ(r.origin.y, c.expected->origin.y) << "area " << c.area << " side " << c.side;
        EXPECT_FLOAT_EQ(r.size.width, c.expected->size.width) << "area " << c.area << " side " << c.side;
        EXPECT_FLOAT_EQ(r.size.height, c.expected->size.height) << "area " << c.area << " side " << c.side;
    }
    // The two sides really differ, so the table above tells them apart.
    EXPECT_NE(f.goalRect[Field::LEFT].origin.x, f.goalRect[Field::RIGHT].origin.x);
}

TEST(FieldGeometry, GoalsTouchThePlayAreaFromOutsideAndBoxesFromInside) {
    // The relations must hold for strips of different shapes, not just for the one with printed
    // figures, so no absolute coordinates appear in this test.
    for (const engine::Rect& b : {kBounds, engine::Rect(0, 0, 2400, 918), engine::Rect(0, 0, 640, 544)}) {
        const Field f(b, 0, Field::DEFAULT_MARKS);
        const engine::Rect& p = f.playArea;
        // The goals lie outside the play area and share its edge. A gap or an overlap here would
        // separate the goal mouth from the goal line.
        EXPECT_FLOAT_EQ(f.goalRect[Field::LEFT].getMaxX(), p.getMinX());
        EXPECT_FLOAT_EQ(f.goalRect[Field::RIGHT].getMinX(), p.getMaxX());
        for (Field::Side s : {Field::LEFT, Field::RIGHT}) {
            // Both boxes of a side obey the same rules: flush with their own goal line, clear of
            // the top and bottom edges, and centred on the play area's height.
            const engine::Rect boxes[] = {f.outerAreaRect[s], f.innerAreaRect[s]};
            for (const engine::Rect& box : boxes) {
                if (s == Field::LEFT)
                    EXPECT_FLOAT_EQ(box.getMinX(), p.getMinX());
                else
                    EXPECT_NEAR(box.getMaxX(), p.getMaxX(), 1e-3f);
                // The centre has to be strictly inside, which a box laid on the outer side of the
                // goal line would fail even though it touches the same edge.
                EXPECT_TRUE(Field::isPosInsideRect({box.getMidX(), box.getMidY()}, p));
                EXPECT_GT(box.getMinY(), p.getMinY());
                EXPECT_LT(box.getMaxY(), p.getMaxY());
                EXPECT_NEAR(box.getMidY(), p.getMidY(), 1e-3f);
            }
            EXPECT_NEAR(f.goalRect[s].getMidY(), p.getMidY(), 1e-3f);
        }
    }
}

TEST(FieldGeometry, ConversionsRoundTripAndThePhysicsOriginIsThePlayAreaCorner) {
    const Field f(kBounds, 0, Field::DEFAULT_MARKS);
    // Physics (0, 0) lands on the inner corner of the walls, at about (214.66, 24.48) for this
    // strip, and not on the corner of the screen or of the field.
    const engine::Vec2 origin = f.getPosInDevice(b2Vec2(0, 0));
    EXPECT_FLOAT_EQ(origin.x, f.playArea.getMinX());
    EXPECT_FLOAT_EQ(origin.y, f.playArea.getMinY());
    // 14.7 m is the full width of the play area: 214.66 + 14.7 * 57.869 is about 1065.34. Height 0
    // keeps the point on the bottom edge, so only x is of interest.
    const engine::Vec2 topRight = f.getPosInDevice(b2Vec2(14.7f, 0));
    EXPECT_NEAR(topRight.x, f.playArea.getMaxX(), 1e-3f);

    // Some points lie outside the pitch, and one outside the screen. They must survive the round
    // trip too, so neither conversion may clamp to the play area.
    const engine::Vec2 points[] = {{0, 0}, {640, 306}, {135.834f, 600}, {1279.5f, 1.25f}, {-20, -30}};
    for (const engine::Vec2& p : points) {
        const engine::Vec2 back = f.getPosInDevice(f.getPosInVexel(p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
    // Distances only scale, whereas positions are also shifted by the play area's corner. That is
    // why 1 m gives pointsPerMetre with nothing added.
    EXPECT_NEAR(f.getDistanceInVexel(f.getDistanceInDevice(2.5f)), 2.5f, 1e-6f);
    EXPECT_NEAR(f.getDistanceInDevice(1), f.pointsPerMetre, 1e-6f);
    EXPECT_NEAR(f.getDistanceInVexel(f.playArea.size.width), 14.7f, 1e-4f);
}

TEST(FieldGeometry, PositionsDerivedFromTheBoxes) {
    const Field f(kBounds, 0, Field::DEFAULT_MARKS);
    const engine::Vec2 centre = f.getBallStartingPos();
    EXPECT_FLOAT_EQ(centre.x, f.playArea.getMidX());
    EXPECT_FLOAT_EQ(centre.y, f.playArea.getMidY());

    // The ball is put on the field side of the goalkeeper, touching it.
    const float touch = (f.keeperWidth + f.ballDiameter) / 2;
    const engine::Vec2 keeperL = f.getGoalKeeperStartingPos(Field::LEFT);
    const engine::Vec2 keeperR = f.getGoalKeeperStartingPos(Field::RIGHT);
    EXPECT_NEAR(f.getBallGoalShootPos(Field::LEFT).x - keeperL.x, touch, 1e-3f);
    EXPECT_NEAR(keeperR.x - f.getBallGoalShootPos(Field::RIGHT).x, touch, 1e-3f);
    EXPECT_FLOAT_EQ(f.getBallGoalShootPos(Field::RIGHT).y, keeperR.y);
    // The goalkeeper starts halfway across the inner box, here 996.435 + 68.905 / 2 = 1030.89.
    EXPECT_FLOAT_EQ(keeperR.x, f.innerAreaRect[Field::RIGHT].getMidX());

    // Foul kicks mirror each other about the halfway line.
    EXPECT_NEAR(f.getFaultKickPos(Field::RIGHT).x, f.getPosInPlayArea(0.65f, 0.5f).x, 1e-3f);
    EXPECT_NEAR(f.getFaultKickPos(Field::LEFT).x + f.getFaultKickPos(Field::RIGHT).x, 2 * centre.x, 1e-3f);

    // The arguments are fractions of the play area, so (1, 1) is its top-right corner.
    const engine::Vec2 corner = f.getPosInPlayArea(1, 1);
    EXPECT_NEAR(corner.x, f.playArea.getMaxX(), 1e-3f);
    EXPECT_NEAR(corner.y, f.playArea.getMaxY(), 1e-3f);
}

TEST(FieldGeometry, BoundsOfCentresKeepTheObjectAndMarginInside) {
    const Field f(kBounds, 0, Field::DEFAULT_MARKS);
    // The result limits an object's centre, so each side moves in by half the object plus the
    // margin: x = 100 + 10 + 3 = 113 and y = 200 + 40 + 3 = 243. The size loses the whole object
    // and two margins: 60 - 20 - 6 = 34 and 240 - 80 - 6 = 154.
    const engine::Rect r = f.getBounds(engine::Rect(100, 200, 60, 240), engine::Size(20, 80), 3);
    EXPECT_FLOAT_EQ(r.origin.x, 113);
    EXPECT_FLOAT_EQ(r.origin.y, 243);
    EXPECT_FLOAT_EQ(r.size.width, 34);
    EXPECT_FLOAT_EQ(r.size.height, 154);
}

TEST(FieldHelpers, RectEdgesRunCounterClockwiseFromBottomLeft) {
    // The caller supplies room for four corners, which getRectEdges fills in place.
    engine::Vec2 out[4];
    Field::getRectEdges(engine::Rect(10, 20, 30, 40), out);
    const float expected[4][2] = {{10, 20}, {40, 20}, {40, 60}, {10, 60}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(out[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(out[i].y, expected[i][1]) << i;
    }
    // A 3-4-5 triangle gives an exact result; two equal points give zero.
    EXPECT_FLOAT_EQ(Field::calculateDistance({1, 2}, {4, 6}), 5);
    EXPECT_FLOAT_EQ(Field::calculateDistance({-3, 0}, {-3, 0}), 0);
}

TEST(FieldHelpers, BorderIsOutsideForStrictAndInsideForBorderedContainment) {
    const engine::Rect r(10, 20, 30, 40);
    struct Case {
        engine::Vec2 p;
        bool strict;
        bool bordered;
    };
    // One point in the middle, then points on all four edges and on two opposite corners, where
    // the two helpers must disagree, and last two points 0.01 outside, where both say no.
    const Case cases[] = {
        {{25, 40}, true, true},  {{10, 40}, false, true},     {{40, 40}, false, true},
        {{25, 20}, false, true}, {{25, 60}, false, true},     {{10, 20}, false, true},
        {{40, 60}, false, true}, {{9.99f, 40}, false, false}, {{25, 60.01f}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Field::isPosInsideRect(c.p, r), c.strict) << c.p.x << "," << c.p.y;
        EXPECT_EQ(Field::isPosInsideRectWidhtBorder(c.p, r), c.bordered) << c.p.x << "," << c.p.y;
    }
}

TEST(FieldHelpers, RectInsideRectIsStrictOnEveryEdge) {
    const engine::Rect outer(0, 0, 100, 50);
    struct Case {
        engine::Rect inner;
        bool inside;
    };
    // Only the first rectangle leaves a gap on all sides, ending at 99 and 49 within 100 x 50. The
    // next ones touch: outer itself on all edges, then one edge each, such as 1 + 99 = 100 on the
    // right. The last encloses outer, which does not count as being inside it.
    const Case cases[] = {
        {engine::Rect(1, 1, 98, 48), true},      {outer, false},
        {engine::Rect(0, 1, 50, 10), false},     {engine::Rect(1, 0, 50, 10), false},
        {engine::Rect(1, 1, 99, 10), false},     {engine::Rect(1, 1, 10, 49), false},
        {engine::Rect(-5, -5, 200, 200), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Field::isRectInsideRect(c.inner, outer), c.inside)
            << c.inner.origin.x << "," << c.inner.origin.y << " " << c.inner.size.width << "x"
            << c.inner.size.height;
}

}  // namespace
