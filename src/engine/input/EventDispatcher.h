#pragma once
// Delivers touches, keys and custom events to listeners on the game thread. Scene-graph listeners are
// served front to back (the node drawn last first; listeners of one node in the order they were added), after
// negative fixed priorities and before positive ones. Adding and removing listeners (also the one being
// called) during a dispatch is safe: additions take part from the next event on, removals at once.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Event;
class EventCustom;
class EventKeyboard;
class EventListener;
class EventListenerCustom;
class EventTouch;
class Node;
class Touch;

class EventDispatcher {
  public:
    EventDispatcher();
    ~EventDispatcher();

    /// Registers (retains) `listener` bound to `node`; it lives until removed or the node is destroyed.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    /// Registers (retains) `listener` with a fixed priority (not 0).
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    /// A fixed-priority (1) listener for the custom event `eventName`; returns it.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();
    /// Stops (resumes) delivery to the listeners bound to `target`.
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool hasEventListener(const EventListener* listener) const;
    size_t getListenerCount() const;

    /// Delivers a keyboard or custom event to the matching listeners.
    void dispatchEvent(Event* event);
    /// Raises the custom event `eventName` with `userData` (borrowed).
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);
    /// Delivers a touch phase (the backends call this): a beginning touch goes to listeners in order
    /// until one claims it with swallowing on; later phases go to the listeners that claimed it.
    void dispatchTouchEvent(EventTouch* event);

    /// Sees every touch phase and key event delivered from outside a dispatch (what the backends and the
    /// host inject, not what listeners raise while handling one), before any listener does. A replay
    /// recorder keeps them.
    std::function<void(const EventTouch& event)> touchObserver;
    std::function<void(const EventKeyboard& event)> keyObserver;
    /// Sees the same events first; returning true keeps an event from every listener (a replay being
    /// watched takes the mouse and keys for its own controls).
    std::function<bool(Event& event)> inputFilter;
    /// True while an event is being delivered (a listener's callback runs now).
    bool isDispatching() const { return dispatching_ > 0; }

  private:
    struct TouchClaim {
        EventListener* listener;  // retained
        int touchId;
    };
    /// Buffers of one dispatch, kept from one event to the next so that dispatching allocates nothing
    /// once they have grown; one set per nesting level (a callback may dispatch another event).
    struct Scratch {
        std::vector<EventListener*> listeners;
        std::vector<EventListener*> claimers;
        std::vector<Node*> order;
    };
    static constexpr int SCRATCH_LEVELS = 8;
    /// Fills `out` with the listeners of `type` in delivery order, each retained (the caller releases
    /// them); `order` is scratch.
    void orderedListeners(int type, std::vector<EventListener*>& out, std::vector<Node*>& order);
    /// The buffers for the dispatch at the current nesting level; `local` when nested deeper than kept.
    Scratch& scratch(Scratch& local);
    void collectSceneGraphOrder(Node* node, std::vector<Node*>& order) const;
    bool isDeliverable(const EventListener* listener) const;
    bool isTargetPaused(const Node* node) const;
    /// Drops every claim on touch `touchId`, releasing its listener.
    void releaseClaims(int touchId);
    void forEachInSubtree(Node* target, bool recursive, const std::function<void(Node*)>& function);
    void sweep();

    std::vector<EventListener*> listeners_;  // retained
    std::vector<Node*> pausedTargets_;
    std::vector<TouchClaim> claims_;
    Scratch scratch_[SCRATCH_LEVELS];
    unsigned long long nextOrder_ = 0;
    int dispatching_ = 0;
    bool enabled_ = true;
};

}  // namespace engine
