/*
 * Serves the time from either the system's steady clock or a settable counter, both in
 * nanoseconds, chosen by a flag at each read and cut down to the unit asked for. The counter and
 * its fractional remainder belong together, so whatever changes them holds one mutex.
 */
#include "engine/base/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>

namespace engine {

namespace {
std::atomic<bool> manual{false};
std::atomic<int64_t> manualNanos{0};
std::mutex manualMutex;
double fractionNanos = 0.0;  // sub-nanosecond remainder of advanceSeconds, so frames do not drift

int64_t systemNanos() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}
int64_t nowNanos() {
    return manual ? manualNanos.load() : systemNanos();
}
}  // namespace

int64_t Clock::nowMicros() {
    return nowNanos() / 1000;
}

int64_t Clock::nowMillis() {
    return nowNanos() / 1000000;
}

void Clock::useSystemClock() {
    manual = false;
}

void Clock::useManualClock(int64_t startMillis) {
    // Set before the flag flips, so that a reader switching to the counter finds the new start.
    setMillis(startMillis);
    manual = true;
}

bool Clock::isManual() {
    return manual;
}

void Clock::setMillis(int64_t millis) {
    std::lock_guard<std::mutex> lock(manualMutex);
    fractionNanos = 0.0;
    manualNanos = millis * 1000000;
}

void Clock::advanceMicros(int64_t micros) {
    std::lock_guard<std::mutex> lock(manualMutex);
    manualNanos += micros * 1000;
}

void Clock::advanceSeconds(double seconds) {
    std::lock_guard<std::mutex> lock(manualMutex);
    fractionNanos += seconds * 1e9;
    // One step of 1/30 s moves 33333333 ns to the counter and keeps about 0.33; floor leaves the
    // remainder in [0, 1) even for negative steps.
    double whole = std::floor(fractionNanos);
    fractionNanos -= whole;
    manualNanos += int64_t(whole);
}

}  // namespace engine
