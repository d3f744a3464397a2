#pragma once
// One rule state of an owner (the ball, a team or the match layer). States hold no decision data of their
// own: they read and change their owner, and ask their machine to change state when a rule says so. A
// machine makes a new state object at every change: their memory comes from the small-object pool.
#include <string_view>

#include "engine/base/SmallObjectPool.h"
#include "framework/Telegram.h"

class Field;

template <typename T>
class State : public engine::Pooled {
  public:
    /// `name` must outlive the state: states are named by string literals.
    State(Field* field, std::string_view name) : name(name), field(field) {}
    virtual ~State() = default;

    State(const State&) = delete;
    State& operator=(const State&) = delete;

    /// Called once when the state becomes current.
    virtual void Enter(T* owner) = 0;
    /// Called on every update of the machine while the state is current.
    virtual void Execute(T* owner) = 0;
    /// Called once when the state stops being current.
    virtual void Exit(T* owner) = 0;
    /// True when the state handled the telegram; unhandled kinds are simply ignored.
    virtual bool OnMessage(T* owner, const Telegram& telegram) = 0;

    /// Fixed label of the concrete state, for diagnostics and traces; no rule decides on it.
    const std::string_view name;
    /// The match field, borrowed.
    Field* const field;
};
