#include <gtest/gtest.h>

#include <string>

#include "driver/console_commands.h"
#include "driver/engine_state.h"
#include "platform/clock.h"
#include "position/board.h"
#include "position/notation.h"
#include "search/search_state.h"
#include "search/time_control.h"
#include "support/capture_output.h"
#include "support/fixtures.h"

namespace {

struct ClockSettings {
    int suddenDeath, movesPerControl, baseTime, controlMoves, controlTime, levelMoves, movesToGo;
    int remainingTime, incrementTime, timeMargin, fixedTimeMode, fixedMoveTime, fritzMode;
};

void applySettings(const ClockSettings& s) {
    resetEngineState();
    gameClock.suddenDeath = s.suddenDeath;
    gameClock.movesPerControl = s.movesPerControl;
    gameClock.baseTime = s.baseTime;
    gameClock.controlMoves = s.controlMoves;
    gameClock.controlTime = s.controlTime;
    gameClock.levelMoves = s.levelMoves;
    gameClock.movesToGo = s.movesToGo;
    setClockSeconds(s.remainingTime);
    gameClock.incrementTime = s.incrementTime;
    gameClock.timeMargin = s.timeMargin;
    gameClock.fixedTimeMode = s.fixedTimeMode;
    gameClock.fixedMoveTime = s.fixedMoveTime;
    interfaceStyle.fritzMode = s.fritzMode;
}

TEST(AllocateTime, LimitsForEachKindOfControl) {
    struct Case {
        const char* what;
        ClockSettings clock;
        int historyPlies;
        int timeLimit, absoluteTimeLimit, remainingAfter;
    };
    //  suddenDeath, movesPerControl, baseTime, controlMoves, controlTime, levelMoves, movesToGo,
    //  remainingTime, incrementTime, timeMargin, fixedTimeMode, fixedMoveTime, fritzMode
    const Case cases[] = {
        // "level 40 5 0" then "time 30000": the move about to be made counts, n = 41.
        {"level 40 5 0, 300 s", {0, 40, 291, 40, 291, 40, 40, 300, 0, 0, 0, 15, 0}, 0, 7, 35, 300},
        {"fritz mode: n = moves to go", {0, 20, 600, 0, 0, 20, 10, 100, 0, 0, 0, 15, 1}, 0, 10, 10, 100},
        {"n = 11 outside fritz mode", {0, 20, 600, 0, 0, 20, 10, 100, 0, 0, 0, 15, 0}, 0, 9, 9, 100},
        {"ahead of schedule, increment and margin",
         {0, 40, 2400, 40, 2400, 40, 20, 1500, 5, 1, 0, 15, 0},
         0,
         75,
         375,
         1500},
        // A new period whose time has not reached the clock yet gets it first.
        {"period begun, time added", {0, 80, 582, 40, 291, 40, 40, 20, 0, 0, 0, 15, 0}, 80, 7, 35, 311},
        {"first move of the game: nothing added",
         {0, 80, 582, 40, 291, 40, 40, 20, 0, 0, 0, 15, 0},
         1,
         1,
         0,
         20},
        {"sudden death 600 s", {1, 1000, 600, 0, 0, 0, 0, 600, 0, 0, 0, 15, 0}, 20, 17, 85, 600},
        {"sudden death, increment, 50 s left",
         {1, 1000, 120, 0, 0, 0, 0, 50, 10, 0, 0, 15, 0},
         20,
         10,
         25,
         50},
        {"sudden death, increment, 20 s left",
         {1, 1000, 120, 0, 0, 0, 0, 20, 10, 0, 0, 15, 0},
         20,
         5,
         10,
         20},
        {"sudden death, increment and margin",
         {1, 1000, 600, 0, 0, 0, 0, 600, 10, 2, 0, 15, 0},
         20,
         28,
         300,
         600},
        {"sudden death nearly out of time", {1, 1000, 600, 0, 0, 0, 0, 20, 0, 0, 0, 15, 0}, 20, 1, 0, 20},
        {"fixed time per move", {1, 1000, 600, 0, 0, 0, 0, 600, 0, 0, 1, 15, 0}, 20, 15, 15, 600},
        // A finished period with none to follow, and a dialogue given 0 moves: counts of 1.
        {"moves to go below zero", {0, 40, 291, 0, 0, 0, -1, 10, 0, 0, 0, 15, 0}, 80, 10, 15, 10},
        {"no moves at all", {0, 0, 300, 0, 0, 5, 0, 120, 0, 0, 0, 15, 1}, 80, 120, 120, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        applySettings(c.clock);
        historyPly = c.historyPlies;
        allocateTime();
        EXPECT_EQ(moveTimer.timeLimit, c.timeLimit);
        EXPECT_EQ(moveTimer.absoluteTimeLimit, c.absoluteTimeLimit);
        EXPECT_EQ(gameClock.remainingTime, c.remainingAfter);
    }
    historyPly = 0;
}

TEST(TimeUp, DecisionTable) {
    struct Case {
        const char* what;
        int elapsed;
        int score, previous;  // rootScore, previousIterationScore
        int alone, failed;    // firstMoveAlone, failLow
        int atRoot;
        int expected;
        int ponder = 0, depth = 5, fixed = 0, absolute = 60;
    };
    // timeLimit 10 throughout; elapsed in whole seconds, and a clock far from running out.
    const Case cases[] = {
        {"pondering never stops", 100, 0, 0, 1, 0, 1, 0, 1},
        {"first iteration never stops", 100, 0, 0, 1, 0, 1, 0, 0, 1},
        {"before the limit", 9, 0, 0, 1, 0, 1, 0},
        {"fixed time at the limit", 10, 0, 0, 0, 0, 0, 1, 0, 5, 1},
        {"past the absolute limit", 61, -300, 0, 0, 1, 0, 1},
        {"at the absolute limit a fail-low goes on", 45, -300, 0, 0, 1, 0, 0, 0, 5, 0, 45},
        {"stable, first move alone, poll", 10, 20, 20, 1, 0, 0, 1},
        {"stable, poll waits for a root move", 15, 20, 20, 0, 0, 0, 0},
        {"stable, at a root move", 15, 20, 20, 0, 0, 1, 1},
        {"stable, 25 down still counts as stable", 15, -5, 20, 0, 0, 1, 1},
        {"stable, twice the limit is not past it", 20, 20, 20, 0, 0, 0, 0},
        {"stable, past twice the limit", 21, 20, 20, 0, 0, 0, 1},
        {"dropping, first move alone", 10, -10, 20, 1, 0, 0, 1},
        {"dropping, below twice the limit", 19, -10, 20, 0, 0, 1, 0},
        {"dropping by 66, at a root move", 20, -46, 20, 0, 0, 1, 1},
        {"dropping by 66, poll", 20, -46, 20, 0, 0, 0, 0},
        {"dropping by 67, below five times", 49, -47, 20, 0, 0, 1, 0},
        {"dropping by 67, five times the limit", 50, -47, 20, 0, 0, 0, 1},
        {"fail-low, first move alone, goes on", 15, 20, 20, 1, 1, 1, 0},
        {"fail-low, stable score, below five times", 49, 20, 20, 1, 1, 1, 0},
        {"fail-low, five times the limit", 50, 20, 20, 1, 1, 0, 1},
        {"fail-low capped by the absolute limit", 41, 20, 20, 1, 1, 0, 1, 0, 5, 0, 40},
    };
    resetEngineState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        moveTimer.timeLimit = 10;
        moveTimer.absoluteTimeLimit = c.absolute;
        gameClock.fixedTimeMode = c.fixed;
        searchState.pondering = c.ponder;
        searchState.iterationDepth = c.depth;
        searchState.rootScore = c.score;
        searchState.previousIterationScore = c.previous;
        searchState.firstMoveAlone = c.alone;
        searchState.failLow = c.failed;
        moveTimer.clockDeadline = INT64_MAX;
        EXPECT_EQ(timeUpAt(1000LL * c.elapsed, c.atRoot), c.expected);
    }
    searchState.pondering = 0;
}

// The limits are whole seconds, the clock milliseconds: past L seconds is past L * 1000 ms.
TEST(TimeUp, MillisecondBoundaries) {
    struct Case {
        const char* what;
        int64_t elapsed;
        int score, alone, failed, atRoot, expected;
        int fixed = 0;
    };
    // timeLimit 10, absoluteTimeLimit 40, previous score 20.
    const Case cases[] = {
        {"a millisecond before the limit", 9999, 20, 1, 0, 0, 0},
        {"at the limit", 10000, 20, 1, 0, 0, 1},
        {"fixed time, a millisecond before", 9999, 20, 0, 0, 1, 0, 1},
        {"fixed time, at the limit", 10000, 20, 0, 0, 0, 1, 1},
        {"stable, at twice the limit", 20000, 20, 0, 0, 0, 0},
        {"stable, a millisecond past twice the limit", 20001, 20, 0, 0, 0, 1},
        {"dropping, a millisecond before twice the limit", 19999, -10, 0, 0, 1, 0},
        {"fail-low, below the absolute limit", 39999, 20, 1, 1, 0, 0},
        {"fail-low, at the absolute limit", 40000, 20, 1, 1, 0, 0},
        {"fail-low, a millisecond past the absolute limit", 40001, 20, 1, 1, 0, 1},
    };
    resetEngineState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        moveTimer.timeLimit = 10;
        moveTimer.absoluteTimeLimit = 40;
        moveTimer.clockDeadline = INT64_MAX;
        gameClock.fixedTimeMode = c.fixed;
        searchState.pondering = 0;
        searchState.iterationDepth = 5;
        searchState.rootScore = c.score;
        searchState.previousIterationScore = 20;
        searchState.firstMoveAlone = c.alone;
        searchState.failLow = c.failed;
        EXPECT_EQ(timeUpAt(c.elapsed, c.atRoot), c.expected);
    }
}

// What is left on the clock bounds the search: a safety margin is kept back, and with less
// than a second left a move gets a tenth of it.
TEST(TimeUp, ClockDeadline) {
    struct Case {
        const char* what;
        int hundredths;
        int fixed;  // 1: the console's fixed time, 2: an interface's ("st"), which flags the move
        int64_t deadline;
        int pollInterval;
    };
    const Case cases[] = {
        {"five minutes", 30000, 0, 299850, 50000},
        {"a minute and a hundredth", 6001, 0, 59860, 1000},
        {"one second", 100, 0, 850, 1000},
        {"just under a second", 99, 0, 99, 1000},
        {"0.3 seconds", 30, 0, 30, 1000},
        {"less than the margin", 5, 0, 0, 1000},
        {"nothing", 0, 0, 0, 1000},
        {"a negative clock", -50, 0, 0, 1000},
        {"fixed time per move has no clock to run out", 5, 1, INT64_MAX, 50000},
        {"an interface's fixed time is flagged at its end", 5, 2, 1850, 1000},
    };
    resetEngineState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setClockHundredths(c.hundredths);
        gameClock.fixedTimeMode = c.fixed != 0;
        gameClock.moveTimeFlagged = c.fixed == 2;
        gameClock.fixedMoveTime = 2;
        markSearchStart();
        EXPECT_EQ(moveTimer.clockDeadline, c.deadline);
        EXPECT_EQ(clockPollInterval(), c.pollInterval);
    }

    // The deadline stops the first iteration too, but never pondering.
    moveTimer.timeLimit = 10;
    moveTimer.absoluteTimeLimit = 40;
    moveTimer.clockDeadline = 850;
    gameClock.fixedTimeMode = 0;
    searchState.iterationDepth = 1;
    searchState.pondering = 0;
    EXPECT_EQ(timeUpAt(849, 1), 0);
    EXPECT_EQ(timeUpAt(850, 0), 1);
    searchState.iterationDepth = 6;
    EXPECT_EQ(timeUpAt(850, 0), 1);
    searchState.pondering = 1;
    EXPECT_EQ(timeUpAt(100000, 1), 0);
    searchState.pondering = 0;
}

TEST(ChargeMoveTime, PeriodsAndIncrements) {
    struct Case {
        const char* what;
        ClockSettings before;
        int seconds;
        int movesToGo, remainingTime, movesPerControl, baseTime, levelMoves;
    };
    // The millisecond clock follows with the real time of the move, 1234 ms more than the
    // whole seconds charged, and the interface's share of each move.
    const Case cases[] = {
        {"inside a period", {0, 40, 291, 40, 291, 40, 5, 100, 0, 0, 0, 15, 0}, 10, 4, 90, 40, 291, 40},
        // Last move of the period: the next period's moves and time are added.
        {"end of a period", {0, 40, 291, 40, 291, 40, 1, 20, 0, 0, 0, 15, 0}, 7, 40, 304, 80, 582, 40},
        {"end of the first of two periods",
         {0, 30, 3120, 40, 3000, 30, 1, 200, 0, 0, 0, 15, 0},
         50,
         40,
         3150,
         70,
         6120,
         40},
        {"sudden death with increment",
         {1, 1000, 120, 0, 0, 0, 0, 120, 12, 0, 0, 15, 0},
         5,
         -1,
         127,
         1000,
         120,
         0},
        {"last period with none after it",
         {0, 40, 291, 0, 0, 40, 1, 30, 0, 0, 0, 15, 0},
         3,
         0,
         27,
         40,
         291,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        applySettings(c.before);
        chargeMoveTime(c.seconds, 1000LL * c.seconds + 1234);
        EXPECT_EQ(gameClock.movesToGo, c.movesToGo);
        EXPECT_EQ(gameClock.remainingTime, c.remainingTime);
        EXPECT_EQ(gameClock.remainingMilliseconds, 1000LL * c.remainingTime - 1234 - MoveLatencyAllowance);
        EXPECT_EQ(gameClock.movesPerControl, c.movesPerControl);
        EXPECT_EQ(gameClock.baseTime, c.baseTime);
        EXPECT_EQ(gameClock.levelMoves, c.levelMoves);
    }
}

// The bounds are the ticks read around each look at the clock: a stall of the machine between
// them widens the bounds instead of failing the test.
TEST(MarkSearchStart, ElapsedCountsFromTheMark) {
    uint64_t before = tickMilliseconds();
    markSearchStart();
    moveTimer.searchStartTick -= 7999;
    const int64_t elapsed = elapsedMilliseconds();
    uint64_t after = tickMilliseconds();
    EXPECT_GE(elapsed, 7999);
    EXPECT_LE(elapsed, 7999 + int64_t(after - before));
    // Whole seconds are truncated milliseconds, not turns of the calendar second: at 1.5 s
    // rounding would say 2.
    before = tickMilliseconds();
    moveTimer.searchStartTick = before - 1500;
    const int seconds = elapsedSeconds();
    after = tickMilliseconds();
    EXPECT_GE(seconds, 1);
    EXPECT_LE(seconds, int((after - moveTimer.searchStartTick) / 1000));
}

const char* const Menu =
    "0 : Annulation commande\n"
    "1 : Cadence KO\n"
    "2 : Un contrôle de temps\n"
    "3 : Deux contrôles de temps (troisieme semblable au deuxieme)\n"
    "4 : Temps incrément\n"
    "5 : Temps opérateur\n"
    "6 : Cadence Championnat du Monde Paris 1997\n\n";

TEST(TimeControlMenu, Dialogue) {
    struct Case {
        const char* input;
        const char* prompts;  // after the menu
        int movesPerControl, baseTime, controlMoves, controlTime, suddenDeath, incrementTime, timeMargin;
        int movesToGo, remainingTime, fixedTimeMode;
    };
    // Start: 60 moves, 1800 s on the clock, fixed time; the fields set below start at 0 except
    // baseTime 100, controlMoves 9, controlTime 99, incrementTime 4, movesToGo 7.
    const Case cases[] = {
        {"0\n", "", 60, 100, 9, 99, 0, 4, 0, 7, 1800, 1},
        {"1 5\n", "Temps : ", 1000, 300, 0, 0, 1, 0, 0, 0, 300, 0},
        {"2 40 120\n", "Nombre de coups : Temps : ", 40, 7200, 0, 0, 0, 0, 0, 40, 7200, 0},
        {"3 40 120 20 60\n", "Nombre de coups : Temps : Nombre de coups : Temps : ", 40, 7200, 20, 3600, 0, 0,
         0, 40, 7200, 0},
        {"4 12\n", "", 60, 100, 9, 99, 0, 12, 0, 60, 100, 0},
        {"5 3\n", "", 60, 100, 9, 99, 0, 4, 3, 60, 100, 0},
        {"6\n", "", 30, 3120, 40, 3000, 0, 0, 0, 30, 3120, 0},
        {"9\n", "", 60, 100, 9, 99, 0, 4, 0, 60, 100, 0},
        {"x\n", "", 60, 100, 9, 99, 0, 4, 0, 7, 1800, 1},  // not a number: nothing done
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        resetEngineState();
        gameClock.baseTime = 100;
        gameClock.controlMoves = 9;
        gameClock.controlTime = 99;
        gameClock.incrementTime = 4;
        gameClock.movesToGo = 7;
        feedStandardInput(c.input);
        StdoutCapture capture;
        timeControlMenu();
        EXPECT_EQ(capture.text(), std::string(Menu) + c.prompts);
        EXPECT_EQ(gameClock.movesPerControl, c.movesPerControl);
        EXPECT_EQ(gameClock.baseTime, c.baseTime);
        EXPECT_EQ(gameClock.controlMoves, c.controlMoves);
        EXPECT_EQ(gameClock.controlTime, c.controlTime);
        EXPECT_EQ(gameClock.suddenDeath, c.suddenDeath);
        EXPECT_EQ(gameClock.incrementTime, c.incrementTime);
        EXPECT_EQ(gameClock.timeMargin, c.timeMargin);
        EXPECT_EQ(gameClock.movesToGo, c.movesToGo);
        EXPECT_EQ(gameClock.remainingTime, c.remainingTime);
        EXPECT_EQ(gameClock.fixedTimeMode, c.fixedTimeMode);
    }
}

TEST(TimeControlMenu, DialogueSettingsDriveTheAllocation) {
    // 40 moves in 100 minutes, then the engine thinks about its first move.
    resetEngineState();
    feedStandardInput("2 40 100\n");
    StdoutCapture capture;
    timeControlMenu();
    capture.text();
    historyPly = 0;
    allocateTime();
    // perMove 150, n 41, surplus -150, share 146.
    EXPECT_EQ(moveTimer.timeLimit, 146);
    EXPECT_EQ(moveTimer.absoluteTimeLimit, 730);
}

}  // namespace
