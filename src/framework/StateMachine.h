#pragma once
// Drives an owner through its rule states with one step of history. Every change hands the machine a fresh
// state; the state being left stays alive as the previous state until the change after, so a state may
// request a change from inside its own Execute or OnMessage and keep using itself until it returns (at most
// one change per operation: a second one would destroy the state that is still running).
#include <cassert>
#include <memory>
#include <typeinfo>
#include <utility>

#include "framework/State.h"
#include "framework/Telegram.h"

template <typename T>
class StateMachine {
  public:
    explicit StateMachine(T* owner) : owner(owner) {}
    /// Destroys the current and the previous state (their Exit is not called).
    virtual ~StateMachine() = default;

    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    /// Makes state the first current state and enters it. Clears the history; calls no Exit.
    void SetInitialState(std::unique_ptr<State<T>> state) {
        previousState.reset();
        currentState = std::move(state);
        if (currentState) currentState->Enter(owner);
    }

    /// Exits the current state, destroys the state from two changes ago, keeps the one just left as the
    /// previous state and enters newState. There is no guard against a change to a state of the same class.
    void ChangeState(std::unique_ptr<State<T>> newState) {
        // A change before the first state, or to nothing, is a bug in the caller; a release build ignores it.
        assert(currentState && "ChangeState before SetInitialState");
        assert(newState && "ChangeState to no state");
        if (!currentState || !newState) return;
        currentState->Exit(owner);
        previousState.reset();
        previousState = std::move(currentState);
        currentState = std::move(newState);
        currentState->Enter(owner);
    }

    /// Runs the current state's Execute, if there is a current state.
    void Update() {
        if (currentState) currentState->Execute(owner);
    }

    /// Delivers a telegram to the current state; false when it was not handled or there is no state.
    bool HandleMessage(const Telegram& telegram) {
        return currentState ? currentState->OnMessage(owner, telegram) : false;
    }

    /// True when the current state is exactly of class C (a subclass of C does not match).
    template <typename C>
    bool IsInState() const {
        return currentState && typeid(*currentState) == typeid(C);
    }

    /// True when the previous state is exactly of class C; false before the first change.
    template <typename C>
    bool WasInState() const {
        return previousState && typeid(*previousState) == typeid(C);
    }

    T* getOwner() const { return owner; }
    State<T>* getCurrentState() const { return currentState.get(); }
    State<T>* getPreviousState() const { return previousState.get(); }

  private:
    T* const owner;
    std::unique_ptr<State<T>> currentState;
    std::unique_ptr<State<T>> previousState;
};
