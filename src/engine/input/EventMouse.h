#pragma once
// The mouse wheel turned (presses and drags of the mouse come as touches).
#include "engine/input/Event.h"

namespace engine {

class EventMouse : public Event {
  public:
    /// `notches`: positive turned away from the user (scroll up), negative towards (scroll down).
    explicit EventMouse(int notches) : Event(Type::MOUSE), notches_(notches) {}
    int getScrollNotches() const { return notches_; }

  private:
    int notches_;
};

}  // namespace engine
