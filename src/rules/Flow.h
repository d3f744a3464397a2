#pragma once
// What the match layer asks about the match flow. Like the turn questions, this header names no state;
// Flow.cpp, among the rules, answers from the flow states.
class BaseLayer;
template <typename T>
class StateMachine;

namespace Flow {

/// Half time: the flow machine is in its break between the periods (BreakTimeState). False for null.
bool isBreakTime(const StateMachine<BaseLayer>* machine);
/// The second period is being played (SecondPeriodState). False for null.
bool isSecondPeriod(const StateMachine<BaseLayer>* machine);

}  // namespace Flow
