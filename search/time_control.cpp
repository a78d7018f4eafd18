#include "search/time_control.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>

#include "platform/clock.h"
#include "platform/saturate.h"
#include "position/board.h"
#include "position/notation.h"
#include "search/search_limits.h"
#include "search/search_state.h"

MoveTimer moveTimer;
GameClock gameClock;

namespace {

// Kept back from the clock for what we cannot see: the interface reading our move, the pipes,
// a scheduler on a loaded machine, and the unwinding after the stop.
constexpr int64_t ClockSafetyMargin = 150;
// With less than a second left, a move may use a tenth of it: a long game still has moves to
// make after this one.
constexpr int64_t LastSecond = 1000;
constexpr int64_t LastSecondShare = 10;
// Sudden death: a thirtieth of the clock a move with an increment, a thirty-fifth without; below
// a minute only the increment, below three increments (or fifteen seconds) half of it; the hard
// limit half the clock, and without an increment at most five times the move's time.
constexpr long long IncrementShare = 30;
constexpr long long PlainShare = 35;
constexpr long long IncrementOnlyBelow = 60;
constexpr long long HalfIncrementIncrements = 3;
constexpr long long HalfIncrementBelow = 15;
constexpr long long HardLimitShare = 2;
constexpr long long HardLimitFactor = 5;
// A period's schedule: ahead of it, a move may take half as much again (15 / 10); the hard limit
// adds a quarter of the clock and the surplus.
constexpr long long AheadFactorTenths = 15;
constexpr long long PeriodClockShare = 4;
// Past the move's time a search whose score holds stops by twice the limit, one whose score
// falls or fails low may go on to five times it.
constexpr long long StableFactor = 2;
constexpr long long FallingFactor = 5;
// Below a minute the clock may be what stops the search: look at it every thousand nodes
// (milliseconds even in a sanitizer build) instead of every fifty thousand.
constexpr int64_t CloseClock = 60000;
constexpr int NormalPollInterval = 50000;
constexpr int CloseClockPollInterval = 1000;

#ifdef TORVIK_FUZZING
// Fuzzed command streams ask for deep searches and long clocks: every search, pondering
// included, stops after a thousand nodes so that one input runs in milliseconds.
constexpr uint64_t FuzzingNodeCap = 1000;
constexpr int FuzzingPollInterval = 100;
#endif

}  // namespace

GameClock clockState() { return gameClock; }

void restoreClock(const GameClock& saved) { gameClock = saved; }

void setClockSeconds(int seconds) {
    gameClock.remainingTime = seconds;
    gameClock.remainingMilliseconds = 1000LL * seconds;
}

// The interface's "time": the seconds clock rounds down, the millisecond one keeps it all.
void setClockHundredths(int hundredths) {
    gameClock.remainingTime = hundredths / 100;
    gameClock.remainingMilliseconds = 10LL * hundredths;
}

void setIncrementMilliseconds(int64_t milliseconds) {
    gameClock.incrementTime = saturateToInt(milliseconds / 1000);
    gameClock.incrementFraction = int(milliseconds % 1000);
}

void markSearchStart() {
    moveTimer.searchStartTick = tickMilliseconds();
    const int64_t left = gameClock.remainingMilliseconds;
    int64_t deadline = left - ClockSafetyMargin;
    if (left < LastSecond) deadline = std::min(deadline, left / LastSecondShare);
    // A fixed time per move is the operator's choice (or a depth limit): no clock runs out, unless
    // the interface set it and flags the move at its end.
    if (gameClock.fixedTimeMode)
        deadline =
            gameClock.moveTimeFlagged ? 1000LL * gameClock.fixedMoveTime - ClockSafetyMargin : INT64_MAX;
    moveTimer.clockDeadline = std::max<int64_t>(deadline, 0);
}

int64_t elapsedMilliseconds() { return int64_t(tickMilliseconds() - moveTimer.searchStartTick); }

int elapsedSeconds() { return saturateToInt(elapsedMilliseconds() / 1000); }

int clockPollInterval() {
#ifdef TORVIK_FUZZING
    return FuzzingPollInterval;
#endif
    return moveTimer.clockDeadline < CloseClock ? CloseClockPollInterval : NormalPollInterval;
}

namespace {

// The whole game in one period: a thirtieth of the clock plus the increment (a thirty-fifth
// without one), only the increment or half of it when the clock runs low. The hard limit is
// half the clock, and without an increment also at most five times the limit.
void allocateSuddenDeath() {
    const long long total = gameClock.remainingTime;
    const long long increment = gameClock.incrementTime;
    long long limit, absolute;
    if (increment > 0) {
        limit = total / IncrementShare - gameClock.timeMargin + increment;
        if (total < IncrementOnlyBelow) limit = increment;
        if (total < std::max(HalfIncrementIncrements * increment, HalfIncrementBelow)) limit = increment / 2;
        absolute = total / HardLimitShare;
    } else {
        limit = total / PlainShare;
        absolute = std::min(HardLimitFactor * limit, total / HardLimitShare);
    }
    moveTimer.timeLimit = saturateToInt(limit);
    moveTimer.absoluteTimeLimit = saturateToInt(absolute);
}

// A period of n moves left: the schedule's time per move, half as much again when ahead of the
// schedule, never more than an even share of what is left with the increments to come. The hard
// limit adds a quarter of the clock and the surplus, kept within one to five times the limit.
void allocatePeriod() {
    long long n = gameClock.movesToGo;
    if (!interfaceStyle.fritzMode) {
        // A period has just begun: its time is on the clock before the first move of it.
        if (gameClock.levelMoves == gameClock.movesToGo && historyPly / 2 != 0 &&
            gameClock.remainingTime < gameClock.controlTime) {
            gameClock.remainingTime =
                saturateToInt((long long)gameClock.remainingTime + gameClock.controlTime);
            gameClock.remainingMilliseconds += 1000LL * gameClock.controlTime;
        }
        n = (long long)gameClock.movesToGo + 1;  // the move about to be made counts
    }
    // A finished period without a following one leaves no moves to share the time among.
    if (n < 1) n = 1;
    const long long scheduleMoves = gameClock.movesPerControl < 1 ? 1 : gameClock.movesPerControl;

    const long long remaining = gameClock.remainingTime;
    const long long perMove = gameClock.baseTime / scheduleMoves;
    const long long surplus = remaining - n * perMove;
    const long long share = (((long long)gameClock.incrementTime - gameClock.timeMargin) * n + remaining) / n;
    const long long limit =
        surplus < 0 ? std::min(perMove, share) : std::min(perMove * AheadFactorTenths / 10, share);
    long long absolute = remaining / PeriodClockShare + limit + surplus;
    absolute = std::min(absolute, HardLimitFactor * limit);
    absolute = std::max(absolute, limit);
    moveTimer.timeLimit = saturateToInt(limit);
    moveTimer.absoluteTimeLimit = saturateToInt(absolute);
}

}  // namespace

void allocateTime() {
    if (gameClock.suddenDeath)
        allocateSuddenDeath();
    else
        allocatePeriod();
    // Never below one second, however little the shares leave.
    if (moveTimer.timeLimit <= 0) moveTimer.timeLimit = 1;
    if (gameClock.fixedTimeMode) moveTimer.timeLimit = moveTimer.absoluteTimeLimit = gameClock.fixedMoveTime;
    assert(gameClock.fixedTimeMode || moveTimer.timeLimit >= 1);
}

int timeUp(int atRootMove) {
#ifdef TORVIK_FUZZING
    if (searchState.nodeCount > FuzzingNodeCap) return 1;
#endif
    return timeUpAt(elapsedMilliseconds(), atRootMove);
}

// Past the move's time limit, a root score at most this far below the previous iteration's
// counts as stable (the move is played); a drop up to the larger margin earns time until twice
// the limit, a deeper one until five times it.
constexpr long long SmallDropMargin = 25;
constexpr long long LargeDropMargin = 66;

// The limits are whole seconds: past L seconds means past L * 1000 milliseconds.
int timeUpAt(int64_t elapsed, int atRootMove) {
    // Thinking on the opponent's time, or analysing: no clock runs for us.
    if (searchState.pondering || searchLimits.analysing) return 0;
    // The clock itself, even before the first iteration is complete: the root then plays the
    // best move so far, or the head of its ordered list.
    if (elapsed >= moveTimer.clockDeadline) return 1;
    if (searchState.iterationDepth <= 1) return 0;
    const long long limit = 1000LL * moveTimer.timeLimit;
    if (elapsed < limit) return 0;
    if (gameClock.fixedTimeMode || elapsed > 1000LL * moveTimer.absoluteTimeLimit) return 1;

    const long long score = searchState.rootScore;
    const long long previous = searchState.previousIterationScore;
    if (score >= previous - SmallDropMargin && !searchState.failLow) {
        if (elapsed > StableFactor * limit) return 1;
        return searchState.firstMoveAlone ? 1 : atRootMove;
    }
    // The score is falling: more time, unless the first move has not even been refuted yet.
    if (searchState.firstMoveAlone && !searchState.failLow) return 1;
    if (elapsed < StableFactor * limit) return 0;
    if (score >= previous - LargeDropMargin && !searchState.failLow)
        return searchState.firstMoveAlone ? 1 : atRootMove;
    return elapsed >= FallingFactor * limit ? 1 : 0;
}

void restartClock() {
    gameClock.movesToGo = gameClock.movesPerControl;
    setClockSeconds(gameClock.baseTime);
    if (gameClock.suddenDeath) gameClock.movesPerControl = 1000;
    gameClock.fixedTimeMode = 0;
}

void chargeMoveTime(int seconds, int64_t milliseconds) {
    assert(seconds >= 0 && milliseconds >= 0 && seconds <= milliseconds / 1000);
    gameClock.movesToGo -= 1;
    gameClock.remainingTime = saturateToInt((long long)gameClock.remainingTime - seconds);
    gameClock.remainingMilliseconds -= milliseconds + MoveLatencyAllowance;
    if (gameClock.movesToGo == 0) {
        gameClock.movesPerControl =
            saturateToInt((long long)gameClock.movesPerControl + gameClock.controlMoves);
        gameClock.levelMoves = gameClock.controlMoves;
        gameClock.movesToGo = gameClock.controlMoves;
        gameClock.baseTime = saturateToInt((long long)gameClock.baseTime + gameClock.controlTime);
        gameClock.remainingTime = saturateToInt((long long)gameClock.remainingTime + gameClock.controlTime);
        gameClock.remainingMilliseconds += 1000LL * gameClock.controlTime;
    }
    gameClock.remainingTime = saturateToInt((long long)gameClock.remainingTime + gameClock.incrementTime);
    gameClock.remainingMilliseconds += 1000LL * gameClock.incrementTime + gameClock.incrementFraction;
}
