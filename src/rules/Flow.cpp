/*
 * Answers from the machine's current state at each call, so no separate half-time or second-period
 * flag has to follow the state changes.
 */
#include "rules/Flow.h"

#include "framework/StateMachine.h"
#include "rules/BreakTimeState.h"
#include "rules/SecondPeriodState.h"
#include "scenes/BaseLayer.h"

namespace Flow {

bool isBreakTime(const StateMachine<BaseLayer>* machine) {
    return machine && machine->IsInState<BreakTimeState>();
}

bool isSecondPeriod(const StateMachine<BaseLayer>* machine) {
    return machine && machine->IsInState<SecondPeriodState>();
}

}  // namespace Flow
