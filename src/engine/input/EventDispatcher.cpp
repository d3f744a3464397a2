/*
 * Keeps the registered listeners and delivers key, mouse, custom and touch events to them in
 * priority order. A dispatch works on its own list of retained listeners, so callbacks may add or
 * remove listeners, or dispatch again, while it runs. Removal therefore only marks a listener, and
 * sweep() erases the marked ones once no dispatch is running. A touch listener that accepts BEGAN
 * gets a claim on that touch id, and the later phases go to claimers alone until the touch ends or
 * is cancelled.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>

#include "engine/input/EventCustom.h"
#include "engine/input/EventKeyboard.h"
#include "engine/input/EventListenerCustom.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerMouse.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/EventMouse.h"
#include "engine/input/EventTouch.h"
#include "engine/input/Touch.h"
#include "engine/node/Director.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"

namespace engine {

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    // A claim holds a reference of its own besides the one for registration, so a listener with
    // both is released twice.
    for (TouchClaim& claim : claims_) claim.listener->release();
    for (EventListener* listener : listeners_) {
        listener->registered_ = false;
        listener->release();
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->registered_ || !listener->checkAvailable()) return;
    listener->retain();
    listener->registered_ = true;
    listener->removed_ = false;
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    // Rises with each registration and settles the order between equal fixed priorities.
    listener->order_ = nextOrder_++;
    listeners_.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener || listener->registered_ || !listener->checkAvailable()) return;
    listener->retain();
    listener->registered_ = true;
    listener->removed_ = false;
    listener->node_ = nullptr;
    // Scene-graph listeners carry 0, so a fixed 0 is stored as 1 and runs after them; -5 stays -5
    // and runs before them.
    listener->fixedPriority_ = fixedPriority == 0 ? 1 : fixedPriority;
    listener->order_ = nextOrder_++;
    listeners_.push_back(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& eventName, const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    // Priority 1 puts it after the negative priorities and the scene-graph listeners, in adding
    // order among its equals.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    // Both flags change at once: the listener may be registered again, while a dispatch under way
    // already skips it even though it is still in listeners_.
    listener->registered_ = false;
    listener->removed_ = true;
    sweep();
}

void EventDispatcher::forEachInSubtree(Node* target, bool recursive,
                                       const std::function<void(Node*)>& function) {
    // A node comes before its children. The functions passed in here touch only listeners and
    // pause entries, not the tree being walked.
    function(target);
    if (recursive)
        for (Node* child : target->getChildren()) forEachInSubtree(child, true, function);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    auto removeFor = [this](Node* node) {
        for (EventListener* listener : listeners_)
            if (!listener->removed_ && listener->node_ == node) {
                listener->registered_ = false;
                listener->removed_ = true;
            }
        // Pause entries are plain pointers that do not keep the node alive. Dropping them here
        // keeps a later node at the same address from starting out paused.
        pausedTargets_.erase(std::remove(pausedTargets_.begin(), pausedTargets_.end(), node),
                             pausedTargets_.end());
    };
    if (recursive) {
        forEachInSubtree(target, true, removeFor);
    } else {
        removeFor(target);
    }
    sweep();
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    // The type is tested before the cast, which is valid only for custom listeners.
    for (EventListener* listener : listeners_)
        if (!listener->removed_ && listener->getType() == EventListener::Type::CUSTOM &&
            static_cast<EventListenerCustom*>(listener)->getEventName() == eventName) {
            listener->registered_ = false;
            listener->removed_ = true;
        }
    sweep();
}

void EventDispatcher::removeAllEventListeners() {
    for (EventListener* listener : listeners_) {
        listener->registered_ = false;
        listener->removed_ = true;
    }
    pausedTargets_.clear();
    sweep();
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    auto pause = [this](Node* node) {
        // Pausing is kept per node, not per listener, so a listener added to a paused node later
        // is held back too. A node is entered once however often it is paused, and a single resume
        // ends the pause.
        if (std::find(pausedTargets_.begin(), pausedTargets_.end(), node) == pausedTargets_.end())
            pausedTargets_.push_back(node);
    };
    if (recursive) {
        forEachInSubtree(target, true, pause);
    } else {
        pause(target);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    auto resume = [this](Node* node) {
        pausedTargets_.erase(std::remove(pausedTargets_.begin(), pausedTargets_.end(), node),
                             pausedTargets_.end());
    };
    if (recursive) {
        forEachInSubtree(target, true, resume);
    } else {
        resume(target);
    }
}

bool EventDispatcher::hasEventListener(const EventListener* listener) const {
    for (const EventListener* l : listeners_)
        if (l == listener && !l->removed_) return true;
    return false;
}

size_t EventDispatcher::getListenerCount() const {
    return size_t(std::count_if(listeners_.begin(), listeners_.end(),
                                [](const EventListener* l) { return !l->removed_; }));
}

bool EventDispatcher::isTargetPaused(const Node* node) const {
    return std::find(pausedTargets_.begin(), pausedTargets_.end(), node) != pausedTargets_.end();
}

bool EventDispatcher::isDeliverable(const EventListener* listener) const {
    // Asked again right before each callback, because an earlier callback of the same dispatch may
    // have removed, disabled or paused this listener or taken its node off the stage.
    if (listener->removed_ || !listener->isEnabled()) return false;
    if (listener->node_) return listener->node_->isRunning() && !isTargetPaused(listener->node_);
    return true;
}

void EventDispatcher::collectSceneGraphOrder(Node* node, std::vector<Node*>& order) const {
    // Drawing order: children with negative z, the node, the other children.
    const std::vector<Node*>& children = node->getChildren();
    size_t i = 0;
    // Relies on the children being sorted by z, since the loop stops at the first one that is not
    // negative. Children with z -1, 0 and 2 under P give -1, P, 0, 2; read backwards, that is
    // front to back.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collectSceneGraphOrder(children[i], order);
    order.push_back(node);
    for (; i < children.size(); ++i) collectSceneGraphOrder(children[i], order);
}

EventDispatcher::Scratch& EventDispatcher::scratch(Scratch& local) {
    // Level 1 uses scratch_[0], a dispatch made from one of its callbacks scratch_[1], and so on,
    // because the outer dispatch is still looping over its own buffer. Deeper levels fall back to
    // the caller's `local`. Call it after dispatching_ has been raised, or the level is one too
    // low.
    return dispatching_ >= 1 && dispatching_ <= SCRATCH_LEVELS ? scratch_[dispatching_ - 1] : local;
}

void EventDispatcher::orderedListeners(int type, std::vector<EventListener*>& out,
                                       std::vector<Node*>& order) {
    // Fixed priorities below 0, then scene-graph listeners front to back, then fixed priorities from 0;
    // equal priorities in the order they were added. Sorted in place by insertion (a handful of
    // listeners), which needs no buffer.
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
        return a->order_ < b->order_;
    };
    auto sortRange = [&](size_t from) {
        // Sorts only from `from` to the end, leaving what was placed earlier as it is.
        for (size_t i = from + 1; i < out.size(); ++i)
            for (size_t j = i; j > from && byPriority(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
    };
    out.clear();
    bool anyGraph = false;
    for (EventListener* listener : listeners_) {
        if (listener->removed_ || int(listener->getType()) != type) continue;
        if (listener->node_)
            anyGraph = true;
        else if (listener->fixedPriority_ < 0)
            out.push_back(listener);
    }
    sortRange(0);
    // The scene is walked only when some listener of this type needs it. Without a running scene
    // the scene-graph listeners are left out.
    if (anyGraph) {
        Director* director = Director::getInstanceIfExists();
        Scene* scene = director ? director->getRunningScene() : nullptr;
        if (scene) {
            order.clear();
            collectSceneGraphOrder(scene, order);
            // Several listeners on one node come in the order of listeners_, and nodes outside the
            // running scene are not reached. With A drawn before B and fixed priorities 3, -2 and
            // 1, the result is -2, B, A, 1, 3.
            for (auto it = order.rbegin(); it != order.rend(); ++it)
                for (EventListener* listener : listeners_)
                    if (!listener->removed_ && listener->node_ == *it && int(listener->getType()) == type)
                        out.push_back(listener);
        }
    }
    // Sorting starts here, so the scene-graph listeners, whose order comes from the tree and not
    // from order_, are not shuffled.
    const size_t afterFrom = out.size();
    for (EventListener* listener : listeners_)
        if (!listener->removed_ && int(listener->getType()) == type && !listener->node_ &&
            listener->fixedPriority_ >= 0)
            out.push_back(listener);
    sortRange(afterFrom);
    // The caller must release each entry once after its last callback.
    for (EventListener* listener : out) listener->retain();
}

void EventDispatcher::sweep() {
    // A running dispatch puts the erasing off; the outermost one calls this again after lowering
    // the count to 0.
    if (dispatching_ > 0) return;
    std::vector<EventListener*> removed;
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [&](EventListener* l) {
                                        if (!l->removed_) return false;
                                        removed.push_back(l);
                                        return true;
                                    }),
                     listeners_.end());
    // Released only after listeners_ is whole again, since a listener's end may run code that
    // comes back into the dispatcher. The node pointer is cleared because others may still hold
    // the listener when the node is gone.
    for (EventListener* listener : removed) {
        listener->node_ = nullptr;
        listener->release();
    }
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event || !enabled_) return;
    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }
    const Event::Type kind = event->getType();
    const int type = kind == Event::Type::KEYBOARD ? int(EventListener::Type::KEYBOARD)
                     : kind == Event::Type::MOUSE  ? int(EventListener::Type::MOUSE)
                                                   : int(EventListener::Type::CUSTOM);
    // Only an outermost key or mouse event passes the filter and observer; one raised inside a
    // callback goes straight to the listeners, as custom events do at any level. A filter that
    // returns true ends the event before the observer sees it.
    if (dispatching_ == 0 && (kind == Event::Type::KEYBOARD || kind == Event::Type::MOUSE)) {
        if (inputFilter && inputFilter(*event)) return;
        if (keyObserver && kind == Event::Type::KEYBOARD) keyObserver(*static_cast<EventKeyboard*>(event));
    }
    // Raised before the buffers are chosen, as the count picks them, and it holds sweep() back
    // until the loop is done.
    ++dispatching_;
    Scratch local;
    Scratch& buffers = scratch(local);
    std::vector<EventListener*>& listeners = buffers.listeners;
    orderedListeners(type, listeners, buffers.order);
    for (EventListener* listener : listeners) {
        if (event->isStopped() || !isDeliverable(listener)) continue;
        event->setCurrentTarget(listener->node_);
        if (event->getType() == Event::Type::KEYBOARD) {
            auto* keyListener = static_cast<EventListenerKeyboard*>(listener);
            auto* keyEvent = static_cast<EventKeyboard*>(event);
            if (keyEvent->isPressed()) {
                if (keyListener->onKeyPressed) keyListener->onKeyPressed(keyEvent->getKeyCode(), event);
            } else if (keyListener->onKeyReleased) {
                keyListener->onKeyReleased(keyEvent->getKeyCode(), event);
            }
        } else if (event->getType() == Event::Type::MOUSE) {
            auto* mouseListener = static_cast<EventListenerMouse*>(listener);
            if (mouseListener->onScroll)
                mouseListener->onScroll(static_cast<EventMouse*>(event)->getScrollNotches(), event);
        } else {
            auto* customListener = static_cast<EventListenerCustom*>(listener);
            auto* customEvent = static_cast<EventCustom*>(event);
            // The list holds the custom listeners of all names, so the name is matched here.
            if (customListener->getEventName() == customEvent->getEventName() && customListener->onEvent) {
                auto callback = customListener->onEvent;  // the listener may be removed inside
                callback(customEvent);
            }
        }
    }
    // Released while the count is still raised, so that a dispatch started by a listener's end
    // takes another buffer than the one being walked.
    for (EventListener* listener : listeners) listener->release();
    --dispatching_;
    sweep();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // The event lives on the stack and ends with this call, so a listener must not keep the
    // pointer.
    EventCustom event(eventName, userData);
    dispatchEvent(&event);
}

void EventDispatcher::releaseClaims(int touchId) {
    // One touch can have several claims, as listeners that do not swallow let others claim it too.
    for (auto it = claims_.begin(); it != claims_.end();) {
        if (it->touchId == touchId) {
            it->listener->release();
            it = claims_.erase(it);
        } else {
            ++it;
        }
    }
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    if (!event || !enabled_ || !event->getTouch()) return;
    Touch* touch = event->getTouch();
    int id = touch->getID();
    if (dispatching_ == 0) {
        if (inputFilter && inputFilter(*event)) return;
        if (touchObserver) touchObserver(*event);
    }
    ++dispatching_;
    Scratch local;
    Scratch& buffers = scratch(local);
    std::vector<EventListener*>& listeners = buffers.listeners;
    listeners.clear();
    const bool began = event->getEventCode() == EventTouch::EventCode::BEGAN;
    // Later phases go only to the touch's claimers; with one claimer (the usual case) the order of all
    // listeners is not needed, which spares walking the scene graph on every move.
    size_t claimed = 0;
    if (!began)
        for (const TouchClaim& claim : claims_)
            if (claim.touchId == id) ++claimed;
    // With two claimers the priority order decides who hears first, so the full list is built.
    // With one the claim itself is enough, and with none the list stays empty and nothing is
    // delivered.
    if (began || claimed > 1) {
        orderedListeners(int(EventListener::Type::TOUCH_ONE_BY_ONE), listeners, buffers.order);
    } else {
        for (const TouchClaim& claim : claims_)
            if (claim.touchId == id) {
                // Matches the release at the end, which does not care which branch filled the
                // list.
                claim.listener->retain();
                listeners.push_back(claim.listener);
            }
    }

    if (began) {
        // A new touch with an id still claimed (a lost end) starts afresh.
        releaseClaims(id);
        for (EventListener* listener : listeners) {
            if (event->isStopped()) break;
            if (!isDeliverable(listener)) continue;
            auto* touchListener = static_cast<EventListenerTouchOneByOne*>(listener);
            event->setCurrentTarget(listener->node_);
            // A copy, so the callback may replace the listener's function while it runs. It hides
            // the outer `began` for the rest of the loop body.
            auto began = touchListener->onTouchBegan;
            if (began && began(touch, event)) {
                // The claim's own reference keeps the listener alive until the touch finishes,
                // even if it is unregistered meanwhile; isDeliverable() then withholds the later
                // phases.
                listener->retain();
                claims_.push_back({listener, id});
                // Swallowing counts only for a listener that accepted the touch; one that refused
                // it lets the next be asked.
                if (touchListener->isSwallowTouches()) break;
            }
        }
    } else {
        std::vector<EventListener*>& claimers = buffers.claimers;
        claimers.clear();
        // Going through `listeners` first keeps the claimers in priority order, whatever order
        // they claimed in.
        for (EventListener* listener : listeners)
            for (const TouchClaim& claim : claims_)
                if (claim.listener == listener && claim.touchId == id) claimers.push_back(listener);
        bool finished = event->getEventCode() == EventTouch::EventCode::ENDED ||
                        event->getEventCode() == EventTouch::EventCode::CANCELLED;
        // The claimers stay retained through `listeners` until the delivery below is over.
        if (finished) releaseClaims(id);
        for (EventListener* listener : claimers) {
            if (event->isStopped()) break;
            if (!isDeliverable(listener)) continue;
            auto* touchListener = static_cast<EventListenerTouchOneByOne*>(listener);
            event->setCurrentTarget(listener->node_);
            std::function<void(Touch*, Event*)> callback;
            switch (event->getEventCode()) {
                case EventTouch::EventCode::MOVED:
                    callback = touchListener->onTouchMoved;
                    break;
                case EventTouch::EventCode::ENDED:
                    callback = touchListener->onTouchEnded;
                    break;
                case EventTouch::EventCode::CANCELLED:
                    callback = touchListener->onTouchCancelled;
                    break;
                default:
                    break;
            }
            // Empty when the listener has no function for this phase; the claim is kept or dropped
            // all the same.
            if (callback) callback(touch, event);
        }
    }
    for (EventListener* listener : listeners) listener->release();
    --dispatching_;
    sweep();
}

}  // namespace engine
