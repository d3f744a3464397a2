#pragma once
// One finger (or the mouse) on the screen. Locations are screen points with the origin at the
// bottom-left, y up.
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Touch : public Ref {
  public:
    Touch() = default;

    int getID() const { return id_; }
    Vec2 getLocation() const { return location_; }
    /// Which finger (or the mouse) this is, as the backend numbered it.
    int getId() const { return id_; }
    Vec2 getPreviousLocation() const { return previousLocation_; }
    Vec2 getStartLocation() const { return startLocation_; }
    /// Location minus previous location.
    Vec2 getDelta() const { return location_ - previousLocation_; }

    /// Starts the touch at `location` (engine use).
    void setTouchInfo(int id, const Vec2& location) {
        id_ = id;
        startLocation_ = previousLocation_ = location_ = location;
    }
    /// Moves the touch (engine use).
    void moveTo(const Vec2& location) {
        previousLocation_ = location_;
        location_ = location;
    }

  private:
    int id_ = 0;
    Vec2 location_;
    Vec2 previousLocation_;
    Vec2 startLocation_;
};

}  // namespace engine
