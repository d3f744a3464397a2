#pragma once
// A key press or release delivered to key listeners.
#include "engine/input/Event.h"

namespace engine {

/// Keys the game reacts to. BACK is the Escape key on a desktop and the back key on a phone.
enum class KeyCode {
    NONE,
    BACK,
    BACKSPACE,
    ENTER,
    SPACE,
    LEFT_ARROW,
    RIGHT_ARROW,
    UP_ARROW,
    DOWN_ARROW,
    OTHER
};

class EventKeyboard : public Event {
  public:
    EventKeyboard(KeyCode key, bool pressed) : Event(Type::KEYBOARD), key_(key), pressed_(pressed) {}
    KeyCode getKeyCode() const { return key_; }
    bool isPressed() const { return pressed_; }

  private:
    KeyCode key_;
    bool pressed_;
};

}  // namespace engine
