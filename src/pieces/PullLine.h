#pragma once
// The dashed line from a dragged disc to the finger. A drag moves it on every touch move, but a program
// that does not draw never needs its shapes, so the dashes are only laid when the line is next drawn (or
// its triangles are counted).
#include "engine/render/DrawNode.h"

class PullLine : public engine::DrawNode {
  public:
    /// A line whose dashes are `dash` points long (with a gap of 1.5 dashes) and `radius` points thick
    /// (half width), in `color`, never longer than `longest` points; room is made for the longest.
    static PullLine* create(float dash, float radius, const engine::Color4F& color, float longest);

    /// Dashes from `from` towards `to`, cut at the longest length; nothing for a point or a non-finite
    /// distance.
    void setDashes(const engine::Vec2& from, const engine::Vec2& to);

  protected:
    void buildShapes() override;

  private:
    PullLine() = default;

    float dash_ = 5.0f;
    float radius_ = 1.5f;
    engine::Color4F color_;
    float longest_ = 0.0f;
    engine::Vec2 from_;
    engine::Vec2 to_;
};
