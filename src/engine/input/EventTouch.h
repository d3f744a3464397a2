#pragma once
// A touch phase delivered to touch listeners.
#include <vector>

#include "engine/input/Event.h"

namespace engine {

class Touch;

class EventTouch : public Event {
  public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };

    EventTouch(EventCode code, Touch* touch) : Event(Type::TOUCH), code_(code), touch_(touch) {}
    EventCode getEventCode() const { return code_; }
    Touch* getTouch() const { return touch_; }

  private:
    EventCode code_;
    Touch* touch_;  // borrowed
};

}  // namespace engine
