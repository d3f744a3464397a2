#pragma once
// Base of event listeners. A listener is registered with the EventDispatcher either bound to a node
// (scene-graph priority: it receives events only while the node is running and not paused, in
// front-to-back drawing order) or with a fixed priority (lower first; negative before the scene graph,
// positive after it).
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Node;

class EventListener : public Ref {
  public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD, MOUSE, CUSTOM };

    Type getType() const { return type_; }
    /// A disabled listener receives nothing.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    /// The node it is bound to (scene-graph priority), else null.
    Node* getAssociatedNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    bool isRegistered() const { return registered_; }
    /// Whether the callbacks a listener needs are set.
    virtual bool checkAvailable() const = 0;

  protected:
    explicit EventListener(Type type) : type_(type) {}

  private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    bool removed_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    unsigned long long order_ = 0;
};

}  // namespace engine
