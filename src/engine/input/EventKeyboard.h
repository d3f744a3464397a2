#pragma once
// A key press or release delivered to key listeners.
#include <string>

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
    TAB,
    F11,
    HOME,
    END,
    DELETE,
    PAGE_UP,
    PAGE_DOWN,
    /// The letter K (a match's shot key).
    K,
    /// Typed text (UTF-8, in getText()); delivered as a press only.
    TEXT,
    OTHER
};

class EventKeyboard : public Event {
  public:
    EventKeyboard(KeyCode key, bool pressed) : Event(Type::KEYBOARD), key_(key), pressed_(pressed) {}
    /// Text typed on the keyboard: a press of KeyCode::TEXT carrying the characters.
    explicit EventKeyboard(std::string text)
        : Event(Type::KEYBOARD), key_(KeyCode::TEXT), pressed_(true), text_(std::move(text)) {}
    KeyCode getKeyCode() const { return key_; }
    bool isPressed() const { return pressed_; }
    const std::string& getText() const { return text_; }

  private:
    KeyCode key_;
    bool pressed_;
    std::string text_;
};

}  // namespace engine
