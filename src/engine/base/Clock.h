#pragma once
// The one wall clock of the game, in milliseconds. In a window it reads the system's steady clock; in
// headless runs and tests it is a manual clock that the Director advances by exactly one frame interval
// per frame and that tests may set or advance themselves.
#include <cstdint>

namespace engine {

class Clock {
  public:
    /// Current time in milliseconds (an arbitrary but fixed origin).
    static int64_t nowMillis();
    /// Current time in microseconds.
    static int64_t nowMicros();

    /// Reads the system's steady clock from now on.
    static void useSystemClock();
    /// Switches to the manual clock, starting at `startMillis`.
    static void useManualClock(int64_t startMillis = 0);
    static bool isManual();

    /// Manual clock only: sets the time.
    static void setMillis(int64_t millis);
    /// Manual clock only: advances the time by `micros` microseconds (fractions of a millisecond are
    /// kept, so thirty 1/30 s frames advance exactly 1000 ms).
    static void advanceMicros(int64_t micros);
    static void advanceMillis(int64_t millis) { advanceMicros(millis * 1000); }
    /// Manual clock only: advances by `seconds`; the running total is kept in exact fractions of a
    /// microsecond, so repeated 1/30 s frames do not drift.
    static void advanceSeconds(double seconds);
};

}  // namespace engine
