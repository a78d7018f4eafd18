// Cost of one full evaluation (window wide open, so no lazy exit), over the bench positions.
// Three figures: pawn structure from the one-entry cache, from the pawn hash table, and
// computed afresh.
#include <chrono>
#include <cstdio>

#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "position/board.h"
#include "position/scores.h"
#include "support/bench_positions.h"
#include "support/bench_setup.h"

namespace {

// forgetLastPawnKey: the one-entry cache misses; spoilTableEntry: the pawn hash table misses
// too, so the pawn structure is computed again.
double nanosPerCall(int side, int calls, bool forgetLastPawnKey, bool spoilTableEntry, long long& sink) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
        if (forgetLastPawnKey) invalidateLastPawnKey();
        if (spoilTableEntry) pawnHashSlot(pos.pawnKey)->key = ~pos.pawnKey;
        int margin = StartLazyMargin;
        sink += evaluate(side, -ScoreInfinity, ScoreInfinity, 0, margin);
    }
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / calls;
}

}  // namespace

int main() {
    if (!allocatePawnHashTable()) {
        std::printf("pawn hash table: out of memory\n");
        return 1;
    }
    const int calls = 200000;
    long long sink = 0;
    double sumCached = 0, sumTable = 0, sumFresh = 0;
    int n = 0;
    std::printf("%-70s %9s %9s %9s\n", "position", "cached", "table", "fresh");
    for (const char* fen : BenchPositions) {
        if (!loadBenchPosition(fen, false)) continue;
        prepareEvaluation();
        const int side = game.sideToMove;
        double cached = nanosPerCall(side, calls, false, false, sink);
        double table = nanosPerCall(side, calls, true, false, sink);
        double fresh = nanosPerCall(side, calls, true, true, sink);
        std::printf("%-70.70s %9.1f %9.1f %9.1f\n", fen, cached, table, fresh);
        sumCached += cached, sumTable += table, sumFresh += fresh;
        ++n;
    }
    if (n == 0) return 1;
    std::printf(
        "mean ns per full evaluation: %.1f (pawns from the last call), %.1f (pawn hash table), "
        "%.1f (pawn structure computed)\n",
        sumCached / n, sumTable / n, sumFresh / n);
    std::printf("(checksum %lld)\n", sink);
    releasePawnHashTable();
    return 0;
}
