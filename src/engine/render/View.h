#pragma once
// How the game's fixed logical picture sits in a window of any size: scaled uniformly to the largest
// size that fits, centred, with bars on the two sides that are too long (letterboxing). The window may
// have more pixels than window coordinates (HiDPI); mouse positions come in window coordinates and
// drawing goes to pixels. Points are the game's: origin at the bottom-left of the picture, y up.
#include "engine/base/Types.h"

namespace engine {

class View {
  public:
    /// `logical`: the game's size in points; `window`: the window in window coordinates; `pixels`: its
    /// drawable size in pixels (equal to `window` without HiDPI). Empty sizes give a view that maps
    /// everything to the origin.
    View(const Size& logical, const Size& window, const Size& pixels);

    /// Pixels per point.
    float scale() const { return scale_; }
    /// Where the picture lies in the drawable, in pixels from its top-left corner.
    Rect viewportInPixels() const { return viewport_; }
    /// A window position (from its top-left, y down) as a point of the game (bottom-left, y up).
    Vec2 toPoint(const Vec2& windowPosition) const;
    /// Whether a window position lies on the picture rather than on a bar.
    bool containsWindowPosition(const Vec2& windowPosition) const;

  private:
    Size logical_;
    float pixelsPerWindowX_ = 1.0f, pixelsPerWindowY_ = 1.0f;
    float scale_ = 1.0f;
    Rect viewport_;
};

}  // namespace engine
