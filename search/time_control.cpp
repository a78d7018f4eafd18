#include "search/time_control.h"

// The time-control dialogue comes with the search's clock.
void timeControlMenu() {}
