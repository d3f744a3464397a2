#pragma once
// An event raised by name (dispatchCustomEvent), with optional borrowed user data.
#include <string>

#include "engine/input/Event.h"

namespace engine {

class EventCustom : public Event {
  public:
    explicit EventCustom(const std::string& name, void* userData = nullptr)
        : Event(Type::CUSTOM), name_(name), userData_(userData) {}
    const std::string& getEventName() const { return name_; }
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

  private:
    std::string name_;
    void* userData_;
};

}  // namespace engine
