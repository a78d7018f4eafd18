// Time controls: the time allowed per move, the clock test during a search, the clock charge
// after a move and the "temps" dialogue.
#pragma once

#include <cstdint>

// Calendar second at which the current search started (whole seconds).
extern int64_t searchStartTime;
// Seconds after which the search may stop, and after which it must stop.
extern int timeLimit;
extern int absoluteTimeLimit;

// Sets the search start mark to the current calendar second (search start, ponder hit).
void markSearchStart();
// Whole calendar seconds since the start mark.
int elapsedSeconds();

// Computes timeLimit and absoluteTimeLimit from the engine's clock settings.
void allocateTime();
// 1 when the search must stop now. atRootMove is 1 before a root move or a root re-search,
// 0 from the periodic poll.
int timeUp(int atRootMove);
// Charges an engine move that took the given seconds to the clock (period ends, increment).
void chargeMoveTime(int seconds);
// The time-control dialogue of "temps".
void timeControlMenu();
