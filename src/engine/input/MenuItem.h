#pragma once
// An item a Menu can activate: selected while a touch holds it, activated (its callback called) when the
// touch ends on it.
#include <functional>

#include "engine/node/Node.h"

namespace engine {

class MenuItem : public Node {
  public:
    using Callback = std::function<void(Ref* sender)>;

    void setCallback(const Callback& callback) { callback_ = callback; }
    /// Calls the callback when enabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    /// Bounds in the parent's (the menu's) space.
    Rect rect() const { return getBoundingBox(); }

  protected:
    MenuItem();
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

}  // namespace engine
