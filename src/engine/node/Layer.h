#pragma once
// A full-screen node (content size = window size, anchor bottom-left) for the content of a scene, with
// an optional key listener that calls the virtual key handlers.
#include "engine/input/EventKeyboard.h"
#include "engine/node/Node.h"

namespace engine {

class Event;
class EventListenerKeyboard;

class Layer : public Node {
  public:
    static Layer* create();
    bool init() override;
    ~Layer() override;

    /// Registers (or removes) a key listener bound to this layer that calls onKeyPressed/onKeyReleased.
    void setKeyboardEnabled(bool enabled);
    bool isKeyboardEnabled() const { return keyboardListener_ != nullptr; }

    virtual void onKeyPressed(KeyCode keyCode, Event* event);
    virtual void onKeyReleased(KeyCode keyCode, Event* event);

  protected:
    Layer() = default;

  private:
    EventListenerKeyboard* keyboardListener_ = nullptr;  // retained while registered
};

}  // namespace engine
