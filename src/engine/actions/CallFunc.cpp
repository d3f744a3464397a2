/*
 * Calls a stored function from update(), which ActionInstant's step triggers; an empty function is
 * skipped, and a clone gets its own copy of the function.
 */
#include "engine/actions/CallFunc.h"

namespace engine {

CallFunc* CallFunc::create(const std::function<void()>& function) {
    CallFunc* action = new CallFunc();
    action->function_ = function;
    action->autorelease();
    return action;
}

CallFunc* CallFunc::clone() const {
    return create(function_);
}

void CallFunc::update(float) {
    if (function_) {
        std::function<void()> function = function_;  // survives the action's removal inside the call
        function();
    }
}

}  // namespace engine
