#pragma once
// The pitch: its rectangles in screen points, the scale to physics metres, the collision edges of the
// enclosure and the drawing of the pitch. Built once per game scene from the screen area below the HUD.
#include <box2d/box2d.h>

#include "engine/base/Types.h"

namespace engine {
class DrawNode;
class Node;
}  // namespace engine

class Field {
  public:
    /// The two ends of the pitch; also indexes every per-side rectangle.
    enum Side { LEFT = 0, RIGHT = 1 };
    /// The rectangles in front of and inside each goal.
    enum Area { GOAL_OUTER_AREA = 0, GOAL_INNER_AREA = 1, GOAL_MOUTH = 2 };
    /// Kind of markings; there is only one and it changes nothing.
    enum MarkType { DEFAULT_MARKS = 0 };

    /// Derives every rectangle, size and the scale from `bounds` (screen points). The pitch is centred
    /// horizontally in a strip of bounds.width starting at x = 0 and stands on y = 0.
    Field(const engine::Rect& bounds, int theme, MarkType markType);
    virtual ~Field() {}

    /// The outer box, the small box or the goal of `side`; any other area value gives the play area.
    engine::Rect getFieldAreaRect(Area area, Side side) const;
    /// A width x height rectangle (points) centred vertically on the play area: a goal lies outside
    /// the play area against the wall line of `side`, a box lies inside against it.
    engine::Rect getGoalAreaRect(float width, float height, Side side, bool isGoal) const;

    engine::Vec2 getBallStartingPos() const;
    engine::Vec2 getGoalKeeperStartingPos(Side side) const;
    /// Where the ball touches the field-side face of the goalkeeper of `side` at its start position.
    engine::Vec2 getBallGoalShootPos(Side side) const;
    /// Where the kicker is put for a foul kick against the goal of `side`.
    engine::Vec2 getFaultKickPos(Side side) const;
    /// The point at fractions (fx, fy) of the play area, fx from its left, fy from its bottom.
    engine::Vec2 getPosInPlayArea(float fx, float fy) const;

    /// Metres to points.
    float getDistanceInDevice(float metres) const;
    /// Points to metres.
    float getDistanceInVexel(float points) const;
    /// Physics metres (origin at the play area's bottom-left corner) to screen points.
    engine::Vec2 getPosInDevice(const b2Vec2& p) const;
    /// Screen points to physics metres.
    b2Vec2 getPosInVexel(const engine::Vec2& p) const;
    /// The centres at which an object of size `s` stays inside `r` with `margin` to spare (points).
    engine::Rect getBounds(const engine::Rect& r, const engine::Size& s, float margin) const;

    /// Adds the twelve edges of walls and goal pockets to the static ground body.
    void addCollision(b2Body* ground) const;

    /// Draws the whole pitch: background, walls and markings into `ground` (`layer` when null), then the
    /// goals into `layer`, above everything that moves.
    void draw(engine::Node* layer, engine::Node* ground = nullptr) const;
    /// The theme's background; theme 2 covers only the play area and adds border strips beside it.
    void addBackground(engine::Node* layer) const;
    /// Long walls, side-wall segments, corners and the ten logos, all pictures mirrored from their
    /// bottom or bottom-left versions.
    void addWalls(engine::Node* layer) const;
    /// The white markings on draw nodes: lines, centre circle and spot, corner arcs, boxes, marks, arcs.
    void drawMarksGrass(engine::Node* layer) const;
    /// The two goal pictures, at z order 200 (left) and 201 (right).
    void addGoalPosts(engine::Node* layer) const;
    /// Segments of radius 1.5 points along the bottom, left, right and top edges of `r`.
    void drawPerimeterLines(engine::DrawNode* node, const engine::Rect& r,
                            const engine::Color4F& colour) const;
    /// The vertical line through the centre of `r`: one segment, or 16 dashes at 40 % alpha.
    void drawMiddleLine(engine::DrawNode* node, const engine::Rect& r, bool solid,
                        const engine::Color4F& colour) const;
    /// Three sides of each of the four boxes (the fourth is the touch line) and the two ball marks of
    /// radius `markRadius` points.
    void drawMarksGrassGoals(engine::DrawNode* node, const engine::Color4F& colour, float markRadius) const;
    /// Darkens everything below the HUD except the small box opposite `side`: drawing it for RIGHT
    /// leaves the left small box lit.
    void drawGoalKeeperArea(engine::DrawNode* node, Side side) const;

    /// Corners of `r` counter-clockwise from the bottom-left one.
    static void getRectEdges(const engine::Rect& r, engine::Vec2 out[4]);
    static float calculateDistance(const engine::Vec2& a, const engine::Vec2& b);
    /// Strictly inside: a point on the border is outside.
    static bool isPosInsideRect(const engine::Vec2& p, const engine::Rect& r);
    /// Inside or on the border.
    static bool isPosInsideRectWidhtBorder(const engine::Vec2& p, const engine::Rect& r);
    /// Every edge of `inner` strictly inside `outer`; a rectangle is not inside itself.
    static bool isRectInsideRect(const engine::Rect& inner, const engine::Rect& outer);

    // Fixed by the constructor. Rectangles and lengths in screen points.
    int theme;
    engine::Rect bounds;
    engine::Rect fieldRect;  ///< the whole pitch, walls included
    float wallThickness;
    engine::Rect playArea;     ///< inside the walls
    engine::Rect goalRect[2];  ///< by Side, just outside the play area
    engine::Rect outerAreaRect[2];
    engine::Rect innerAreaRect[2];  ///< the goalkeeper's box
    float pointsPerMetre;
    float maxPull;  ///< longest pull of a flick
    float pieceDiameter;
    float ballDiameter;
    float keeperWidth;   ///< goalkeeper extent along x
    float keeperHeight;  ///< goalkeeper extent along y
};
