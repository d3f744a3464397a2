/*
 * Builds a custom-event listener from a name and a callback and returns it autoreleased, so a
 * caller must register or retain it to keep it.
 */
#include "engine/input/EventListenerCustom.h"

namespace engine {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    auto* listener = new EventListenerCustom();
    listener->eventName_ = eventName;
    listener->onEvent = callback;
    listener->autorelease();
    return listener;
}

}  // namespace engine
