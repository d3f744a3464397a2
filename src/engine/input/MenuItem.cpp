/*
 * Keeps an item's enabled and selected state and runs its callback on activation.
 */
#include "engine/input/MenuItem.h"

namespace engine {

MenuItem::MenuItem() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
}

void MenuItem::activate() {
    if (enabled_ && callback_) {
        // Calls a local copy, so the callback may replace callback_ or release the item without
        // destroying the function being run.
        Callback callback = callback_;
        callback(this);
    }
}

void MenuItem::selected() {
    selected_ = true;
}
void MenuItem::unselected() {
    selected_ = false;
}
void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
}

}  // namespace engine
