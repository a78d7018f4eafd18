#include "search/time_control.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "platform/saturate.h"
#include "position/board.h"
#include "position/notation.h"
#include "search/search_state.h"

MoveTimer moveTimer;
GameClock gameClock;

void markSearchStart() { moveTimer.searchStartTime = calendarSeconds(); }

int elapsedSeconds() { return saturateToInt(calendarSeconds() - moveTimer.searchStartTime); }

namespace {

void allocateSuddenDeath() {
    const long long total = gameClock.remainingTime;
    const long long increment = gameClock.incrementTime;
    long long limit, absolute;
    if (increment > 0) {
        limit = total / 30 - gameClock.timeMargin + increment;
        if (total < 60) limit = increment;
        if (total < std::max(3 * increment, 15LL)) limit = increment / 2;
        absolute = total / 2;
    } else {
        limit = total / 35;
        absolute = std::min(5 * limit, total / 2);
    }
    moveTimer.timeLimit = saturateToInt(limit);
    moveTimer.absoluteTimeLimit = saturateToInt(absolute);
}

void allocatePeriod() {
    long long n = gameClock.movesToGo;
    if (!interfaceStyle.fritzMode) {
        // A period has just begun: its time is on the clock before the first move of it.
        if (gameClock.levelMoves == gameClock.movesToGo && historyPly / 2 != 0 &&
            gameClock.remainingTime < gameClock.controlTime)
            gameClock.remainingTime = saturateToInt((long long)gameClock.remainingTime + gameClock.controlTime);
        n = (long long)gameClock.movesToGo + 1;  // the move about to be made counts
    }
    // A finished period without a following one leaves no moves to share the time among.
    if (n < 1) n = 1;
    const long long scheduleMoves = gameClock.movesPerControl < 1 ? 1 : gameClock.movesPerControl;

    const long long remaining = gameClock.remainingTime;
    const long long perMove = gameClock.baseTime / scheduleMoves;
    const long long surplus = remaining - n * perMove;
    const long long share = (((long long)gameClock.incrementTime - gameClock.timeMargin) * n + remaining) / n;
    const long long limit = surplus < 0 ? std::min(perMove, share) : std::min(perMove * 15 / 10, share);
    long long absolute = remaining / 4 + limit + surplus;
    absolute = std::min(absolute, 5 * limit);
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
    if (moveTimer.timeLimit <= 0) moveTimer.timeLimit = 1;
    if (gameClock.fixedTimeMode) moveTimer.timeLimit = moveTimer.absoluteTimeLimit = gameClock.fixedMoveTime;
}

int timeUp(int atRootMove) {
    if (searchState.pondering || searchState.iterationDepth <= 1) return 0;
    const long long elapsed = elapsedSeconds();
    const long long limit = moveTimer.timeLimit;
    if (elapsed < limit) return 0;
    if (gameClock.fixedTimeMode || elapsed > moveTimer.absoluteTimeLimit) return 1;

    const long long score = searchState.rootScore;
    const long long previous = searchState.previousIterationScore;
    if (score >= previous - 25 && !searchState.failLow) {
        if (elapsed > 2 * limit) return 1;
        return searchState.firstMoveAlone ? 1 : atRootMove;
    }
    // The score is falling: more time, unless the first move has not even been refuted yet.
    if (searchState.firstMoveAlone && !searchState.failLow) return 1;
    if (elapsed < 2 * limit) return 0;
    if (score >= previous - 66 && !searchState.failLow) return searchState.firstMoveAlone ? 1 : atRootMove;
    return elapsed >= 5 * limit ? 1 : 0;
}

void restartClock() {
    gameClock.movesToGo = gameClock.movesPerControl;
    gameClock.remainingTime = gameClock.baseTime;
    if (gameClock.suddenDeath) gameClock.movesPerControl = 1000;
    gameClock.fixedTimeMode = 0;
}

void chargeMoveTime(int seconds) {
    gameClock.movesToGo -= 1;
    gameClock.remainingTime = saturateToInt((long long)gameClock.remainingTime - seconds);
    if (gameClock.movesToGo == 0) {
        gameClock.movesPerControl = saturateToInt((long long)gameClock.movesPerControl + gameClock.controlMoves);
        gameClock.levelMoves = gameClock.controlMoves;
        gameClock.movesToGo = gameClock.controlMoves;
        gameClock.baseTime = saturateToInt((long long)gameClock.baseTime + gameClock.controlTime);
        gameClock.remainingTime = saturateToInt((long long)gameClock.remainingTime + gameClock.controlTime);
    }
    gameClock.remainingTime = saturateToInt((long long)gameClock.remainingTime + gameClock.incrementTime);
}
