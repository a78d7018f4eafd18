// Time controls: the time allowed per move, the clock test during a search, the clock charge
// after a move.
#pragma once

#include <cstdint>

// The clock settings and what is left of them, in whole seconds. Written by the driver's clock
// commands ("level", "time", "temps", ...); charged by chargeMoveTime after each engine move.
struct GameClock {
    int fixedTimeMode;  // each move gets fixedMoveTime
    int fixedMoveTime;
    // Set by protocol 2's "st": the interface's clock flags a move that takes fixedMoveTime, so the
    // search stops a margin before it. The console's fixed times ("temps_fixe", "sd") have none.
    int moveTimeFlagged;
    int remainingTime;
    // The same clock to the millisecond ("time" gives hundredths): what the interface will
    // really let us spend, whatever the whole-second allocation says.
    int64_t remainingMilliseconds;
    int movesPerControl;
    int baseTime;
    int suddenDeath;
    int controlMoves;  // moves and seconds of the following periods
    int controlTime;
    int levelMoves;
    int incrementTime;
    int incrementFraction;  // milliseconds of the increment beyond its whole seconds ("level ... 0.1")
    int movesToGo;
    int timePerMove;  // the "level" share, kept for show
    int timeMargin;
};

extern GameClock gameClock;  // written by the driver; the search charges moves to it

// What each move costs on the interface's clock beyond our own search time: the pipes and the
// wake-up of both processes. The interface stops sending "time" once "otim" is refused, so
// without this the millisecond clock would drift behind the interface's over a long game.
constexpr int64_t MoveLatencyAllowance = 20;

// The time of the move being searched. Written by the search (allocateTime, the start mark).
struct MoveTimer {
    uint64_t searchStartTick;  // millisecond tick at which the current search started
    int timeLimit;             // seconds after which the search may stop,
    int absoluteTimeLimit;     // and after which it must stop
    int64_t clockDeadline;     // milliseconds after the start at which the clock itself runs out
};
extern MoveTimer moveTimer;

// The clock as it stands, and the same put back: a problem played aside leaves the game's clock
// as it was.
GameClock clockState();
void restoreClock(const GameClock& saved);
// Puts remainingTime and its millisecond twin on the clock together.
void setClockSeconds(int seconds);
void setClockHundredths(int hundredths);
// The increment a move earns, in milliseconds: its whole seconds for the allocation, the rest
// for the millisecond clock.
void setIncrementMilliseconds(int64_t milliseconds);

// Sets the search start mark to the current tick and takes the clock's deadline from what is
// left on it (search start, ponder hit).
void markSearchStart();
// Milliseconds since the start mark, and the whole seconds of them.
int64_t elapsedMilliseconds();
int elapsedSeconds();
// Nodes between two looks at the clock and the input: closer together when the clock runs low.
int clockPollInterval();

// Computes timeLimit and absoluteTimeLimit from the engine's clock settings.
void allocateTime();
// 1 when the search must stop now. atRootMove is 1 before a root move or a root re-search,
// 0 from the periodic poll.
int timeUp(int atRootMove);
// The same decision for a search that has run `elapsed` milliseconds.
int timeUpAt(int64_t elapsed, int atRootMove);
// A new clock setting takes effect: the first period starts with the whole base time, sudden
// death counting as one long period, and the fixed time per move is off.
void restartClock();
// Charges an engine move to the clock (period ends, increment): the whole seconds it took to
// the seconds clock, the milliseconds to its twin.
void chargeMoveTime(int seconds, int64_t milliseconds);
