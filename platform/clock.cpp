/*
 * Reads the system's calendar time in seconds and a steady clock in milliseconds.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

int64_t calendarSeconds() { return int64_t(std::time(nullptr)); }

uint64_t tickMilliseconds() {
    using namespace std::chrono;
    // The steady clock never runs backwards, but its starting point is unspecified, so only
    // differences between ticks mean anything.
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
