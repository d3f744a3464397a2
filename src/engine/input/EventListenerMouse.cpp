/*
 * Creates wheel listeners owned by the autorelease pool.
 */
#include "engine/input/EventListenerMouse.h"

namespace engine {

EventListenerMouse* EventListenerMouse::create() {
    auto* listener = new EventListenerMouse();
    // Unless retained, it dies at the pool's next clear.
    listener->autorelease();
    return listener;
}

}  // namespace engine
