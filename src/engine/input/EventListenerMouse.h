#pragma once
// Receives turns of the mouse wheel.
#include <functional>

#include "engine/input/EventListener.h"

namespace engine {

class Event;

class EventListenerMouse : public EventListener {
  public:
    static EventListenerMouse* create();

    /// `notches`: positive scrolls up, negative down.
    std::function<void(int notches, Event*)> onScroll;

    bool checkAvailable() const override { return bool(onScroll); }

  private:
    EventListenerMouse() : EventListener(Type::MOUSE) {}
};

}  // namespace engine
