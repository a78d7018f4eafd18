#include "search/time_control.h"

#include <algorithm>
#include <cstdio>

#include "driver/command_input.h"
#include "driver/engine_state.h"
#include "driver/saturate.h"
#include "platform/clock.h"
#include "position/board.h"
#include "search/search_state.h"

int64_t searchStartTime;
int timeLimit;
int absoluteTimeLimit;

void markSearchStart() { searchStartTime = calendarSeconds(); }

int elapsedSeconds() { return saturateToInt(calendarSeconds() - searchStartTime); }

namespace {

void allocateSuddenDeath() {
    const long long total = engine.remainingTime;
    const long long increment = engine.incrementTime;
    long long limit, absolute;
    if (increment > 0) {
        limit = total / 30 - engine.timeMargin + increment;
        if (total < 60) limit = increment;
        if (total < std::max(3 * increment, 15LL)) limit = increment / 2;
        absolute = total / 2;
    } else {
        limit = total / 35;
        absolute = std::min(5 * limit, total / 2);
    }
    timeLimit = saturateToInt(limit);
    absoluteTimeLimit = saturateToInt(absolute);
}

void allocatePeriod() {
    long long n = engine.movesToGo;
    if (!engine.fritzMode) {
        // A period has just begun: its time is on the clock before the first move of it.
        if (engine.levelMoves == engine.movesToGo && historyPly / 2 != 0 &&
            engine.remainingTime < engine.controlTime)
            engine.remainingTime = saturateToInt((long long)engine.remainingTime + engine.controlTime);
        n = (long long)engine.movesToGo + 1;  // the move about to be made counts
    }
    // A finished period without a following one leaves no moves to share the time among.
    if (n < 1) n = 1;
    const long long scheduleMoves = engine.movesPerControl < 1 ? 1 : engine.movesPerControl;

    const long long remaining = engine.remainingTime;
    const long long perMove = engine.baseTime / scheduleMoves;
    const long long surplus = remaining - n * perMove;
    const long long share = (((long long)engine.incrementTime - engine.timeMargin) * n + remaining) / n;
    const long long limit = surplus < 0 ? std::min(perMove, share) : std::min(perMove * 15 / 10, share);
    long long absolute = remaining / 4 + limit + surplus;
    absolute = std::min(absolute, 5 * limit);
    absolute = std::max(absolute, limit);
    timeLimit = saturateToInt(limit);
    absoluteTimeLimit = saturateToInt(absolute);
}

// Minutes typed at the dialogue, kept in seconds; an unreadable answer keeps the old value.
void readMinutes(int& seconds) {
    int minutes;
    if (readIntegerArgument(minutes)) seconds = saturateToInt((long long)minutes * 60);
}

void prompt(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

}  // namespace

void allocateTime() {
    if (engine.suddenDeath)
        allocateSuddenDeath();
    else
        allocatePeriod();
    if (timeLimit <= 0) timeLimit = 1;
    if (engine.fixedTimeMode) timeLimit = absoluteTimeLimit = engine.fixedMoveTime;
}

int timeUp(int atRootMove) {
    if (pondering || iterationDepth <= 1) return 0;
    const long long elapsed = elapsedSeconds();
    const long long limit = timeLimit;
    if (elapsed < limit) return 0;
    if (engine.fixedTimeMode || elapsed > absoluteTimeLimit) return 1;

    const long long score = rootScore;
    const long long previous = previousIterationScore;
    if (score >= previous - 25 && !failLow) {
        if (elapsed > 2 * limit) return 1;
        return firstMoveAlone ? 1 : atRootMove;
    }
    // The score is falling: more time, unless the first move has not even been refuted yet.
    if (firstMoveAlone && !failLow) return 1;
    if (elapsed < 2 * limit) return 0;
    if (score >= previous - 66 && !failLow) return firstMoveAlone ? 1 : atRootMove;
    return elapsed >= 5 * limit ? 1 : 0;
}

void chargeMoveTime(int seconds) {
    engine.movesToGo -= 1;
    engine.remainingTime = saturateToInt((long long)engine.remainingTime - seconds);
    if (engine.movesToGo == 0) {
        engine.movesPerControl = saturateToInt((long long)engine.movesPerControl + engine.controlMoves);
        engine.levelMoves = engine.controlMoves;
        engine.movesToGo = engine.controlMoves;
        engine.baseTime = saturateToInt((long long)engine.baseTime + engine.controlTime);
        engine.remainingTime = saturateToInt((long long)engine.remainingTime + engine.controlTime);
    }
    engine.remainingTime = saturateToInt((long long)engine.remainingTime + engine.incrementTime);
}

void timeControlMenu() {
    std::fputs("0 : Annulation commande\n", stdout);
    std::fputs("1 : Cadence KO\n", stdout);
    std::fputs("2 : Un contrôle de temps\n", stdout);
    std::fputs("3 : Deux contrôles de temps (troisieme semblable au deuxieme)\n", stdout);
    std::fputs("4 : Temps incrément\n", stdout);
    std::fputs("5 : Temps opérateur\n", stdout);
    std::fputs("6 : Cadence Championnat du Monde Paris 1997\n\n", stdout);
    std::fflush(stdout);

    int choice = 0;  // an answer that is not a number cancels
    readIntegerArgument(choice);
    switch (choice) {
        case 0:
            return;
        case 1:
            prompt("Temps : ");
            readMinutes(engine.baseTime);
            engine.movesPerControl = 0;
            engine.controlMoves = 0;
            engine.controlTime = 0;
            engine.suddenDeath = 1;
            engine.incrementTime = 0;
            break;
        case 2:
        case 3:
            prompt("Nombre de coups : ");
            readIntegerArgument(engine.movesPerControl);
            prompt("Temps : ");
            readMinutes(engine.baseTime);
            engine.controlMoves = 0;
            engine.controlTime = 0;
            if (choice == 3) {
                prompt("Nombre de coups : ");
                readIntegerArgument(engine.controlMoves);
                prompt("Temps : ");
                readMinutes(engine.controlTime);
            }
            engine.suddenDeath = 0;
            engine.incrementTime = 0;
            break;
        case 4:
            readIntegerArgument(engine.incrementTime);
            break;
        case 5:
            readIntegerArgument(engine.timeMargin);
            break;
        case 6:
            // 30 moves in 52 minutes, then 40 moves in 50 minutes per period.
            engine.movesPerControl = 30;
            engine.baseTime = 3120;
            engine.movesToGo = 30;
            engine.remainingTime = 3120;
            engine.controlMoves = 40;
            engine.controlTime = 3000;
            engine.suddenDeath = 0;
            engine.incrementTime = 0;
            engine.fixedTimeMode = 0;
            return;
        default:
            break;
    }
    engine.movesToGo = engine.movesPerControl;
    engine.remainingTime = engine.baseTime;
    if (engine.suddenDeath) engine.movesPerControl = 1000;
    engine.fixedTimeMode = 0;
}
