// The two clocks: calendar time in whole seconds (search clock, book seed) and a millisecond
// tick (perft and the speed test).
#pragma once

#include <cstdint>

int64_t calendarSeconds();
uint64_t tickMilliseconds();
