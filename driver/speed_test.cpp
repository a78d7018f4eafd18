#include "driver/speed_test.h"

#include <cstdint>
#include <cstdio>

#include "eval/evaluate.h"
#include "platform/clock.h"
#include "position/board.h"
#include "position/move_loop.h"
#include "position/movegen.h"
#include "position/scores.h"

namespace {

// The first two passes are timed to the hundredth of a second.
inline uint64_t hundredths() { return tickMilliseconds() / 10; }

}  // namespace

void speedTest() {
    const int side = rootSide;
#ifdef TORVIK_FUZZING
    constexpr int Repetitions = 10;  // a fuzzed input runs in milliseconds
#else
    constexpr int Repetitions = 1000000;
#endif

    resetMoveStack();
    uint64_t t0 = hundredths();
    for (int i = 0; i < Repetitions; ++i) generateMoves(side, 0);
    uint64_t t = hundredths() - t0;
    const int n = int(moveListStart[1] - moveListStart[0]);
    const int total = n * Repetitions;
    printf("Coups générés : %d coups, temps=%.2f s (%.2f coups/s)\n", total, double(t) / 100,
           double(total) / (double(t) / 100));

    t0 = hundredths();
    generateMakeUnmake(side, Repetitions, [] {});
    t = hundredths() - t0;
    printf("Coups générés/simule/desimule : %d coups, temps=%.2f s (%.2f coups/s)\n", total, double(t) / 100,
           double(total) / (double(t) / 100));

    // The slow pass is timed in whole seconds of the calendar.
    const int64_t s0 = calendarSeconds();
    prepareEvaluation();
    generateMakeUnmake(side, Repetitions, [] {
        int margin = StartLazyMargin;
        evaluate(rootSide, -ScoreInfinity, ScoreInfinity, 0, margin);
    });
    const int e = int(calendarSeconds() - s0);
    printf("Coups générés/simule/evaluation/desimule : %d coups, temps=%d s (%.2f coups/s)\n", total, e,
           double(total) / double(e));
    fflush(stdout);
}
