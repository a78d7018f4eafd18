// Time controls: the time allowed per move, the clock test during a search, the clock charge
// after a move.
#pragma once

#include <cstdint>

// The clock settings and what is left of them, in whole seconds. Written by the driver's clock
// commands ("level", "time", "temps", ...); charged by chargeMoveTime after each engine move.
struct GameClock {
    int fixedTimeMode;    // each move gets fixedMoveTime
    int fixedMoveTime;
    int remainingTime;
    int movesPerControl;
    int baseTime;
    int suddenDeath;
    int controlMoves;     // moves and seconds of the following periods
    int controlTime;
    int levelMoves;
    int incrementTime;
    int movesToGo;
    int timePerMove;      // the "level" share, kept for show
    int timeMargin;
};

extern GameClock gameClock;  // written by the driver; the search charges moves to it

// The time of the move being searched. Written by the search (allocateTime, the start mark).
struct MoveTimer {
    int64_t searchStartTime;  // calendar second at which the current search started
    int timeLimit;            // seconds after which the search may stop,
    int absoluteTimeLimit;    // and after which it must stop
};
extern MoveTimer moveTimer;

// Sets the search start mark to the current calendar second (search start, ponder hit).
void markSearchStart();
// Whole calendar seconds since the start mark.
int elapsedSeconds();

// Computes timeLimit and absoluteTimeLimit from the engine's clock settings.
void allocateTime();
// 1 when the search must stop now. atRootMove is 1 before a root move or a root re-search,
// 0 from the periodic poll.
int timeUp(int atRootMove);
// A new clock setting takes effect: the first period starts with the whole base time, sudden
// death counting as one long period, and the fixed time per move is off.
void restartClock();
// Charges an engine move that took the given seconds to the clock (period ends, increment).
void chargeMoveTime(int seconds);
