/*
 * Ties an event name, which has no setter after create(), to a callback that stays public and can
 * be replaced later.
 */
#pragma once
// Receives the custom events raised under one name.
#include <functional>
#include <string>

#include "engine/input/EventListener.h"

namespace engine {

class EventCustom;

class EventListenerCustom : public EventListener {
  public:
    static EventListenerCustom* create(const std::string& eventName,
                                       const std::function<void(EventCustom*)>& callback);

    const std::string& getEventName() const { return eventName_; }
    std::function<void(EventCustom*)> onEvent;
    // An empty std::function converts to false, so a listener created with a null callback reports
    // itself as unavailable.
    bool checkAvailable() const override { return static_cast<bool>(onEvent); }

  private:
    EventListenerCustom() : EventListener(Type::CUSTOM) {}
    std::string eventName_;
};

}  // namespace engine
