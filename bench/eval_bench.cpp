// Cost of one full evaluation (window wide open, so no lazy exit), over real positions.
// Three figures: pawn structure from the one-entry cache, from the pawn hash table, and
// computed afresh.
#include <chrono>
#include <cstdio>

#include "book/position_line.h"
#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "position/board.h"
#include "position/setup.h"
#include "position/signatures.h"
#include "position/tables.h"

namespace {

const char* const Positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - -",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - -",
    "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - -",
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq -",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - -",
    "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - -",
    "1nk1r1r1/pp2n1pp/4p3/q2pPp1N/b1pP1P2/B1P2R2/2P1B1PP/R2Q2K1 w - -",
    "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - -",
    "2kr1bnr/pbpq4/2n1pp2/3p3p/3P1P1B/2N2N1Q/PPP3PP/2KR1B1R w - -",
    "3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - -",
    "2r1nrk1/p2q1ppp/bp1p4/n1pPp3/P1P1P3/2PBB1N1/4QPPP/R4RK1 w - -",
    "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -",
    "r2q1rk1/4bppp/p2p4/2pP4/3pP3/3Q4/PP1B1PPP/R3R1K1 w - -",
    "rnb2r1k/pp2p2p/2pp2p1/q2P1p2/8/1Bb2NP1/PPQ1PPBP/R1B2RK1 w - -",
    "2r3k1/1p2q1pp/2b1pr2/p1pp4/6Q1/1P1PP1R1/P1PN2PP/5RK1 w - -",
    "r1bqkb1r/4npp1/p1p4p/1p1pP1B1/8/1B6/PPPN1PPP/R2Q1RK1 w kq -",
    "r2q1rk1/1ppnbppp/p2p1nb1/3Pp3/2P1P1P1/2N2N1P/PPB1QP2/R1B2RK1 b - -",
    "1qr3k1/p2nbppp/bp2p3/3p4/3P4/1P2PNP1/P2Q1PBP/1N2R1K1 b - -",
    "1r2r1k1/3bnppp/p2q4/2RPp3/4P3/6P1/2Q1NPBP/2R3K1 w - -",
    "8/7p/2k1Pp2/pp1p2p1/3P2P1/4P3/P3K2P/8 w - -",
    "8/8/8/pPk3pp/2P1p3/1pK3P1/5PP1/8 w - -",
};

// forgetLastPawnKey: the one-entry cache misses; spoilTableEntry: the pawn hash table misses
// too, so the pawn structure is computed again.
double nanosPerCall(int side, int calls, bool forgetLastPawnKey, bool spoilTableEntry, long long& sink) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
        if (forgetLastPawnKey) lastPawnKeyValid = false;
        if (spoilTableEntry) pawnHashSlot(pos.pawnKey)->key = ~pos.pawnKey;
        sink += evaluate(side, -30001, 30001, 0);
    }
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / calls;
}

}  // namespace

int main() {
    initSignatureTables();
    initAttackTables();
    initDiagonalIndexTables();
    if (!allocatePawnHashTable()) {
        std::printf("pawn hash table: out of memory\n");
        return 1;
    }
    const int calls = 200000;
    long long sink = 0;
    double sumCached = 0, sumTable = 0, sumFresh = 0;
    int n = 0;
    std::printf("%-70s %9s %9s %9s\n", "position", "cached", "table", "fresh");
    for (const char* fen : Positions) {
        if (!readPositionLine(fen)) continue;
        gameRestart(game);
        loadGameIntoPosition(game);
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
    std::printf("mean ns per full evaluation: %.1f (pawns from the last call), %.1f (pawn hash table), "
                "%.1f (pawn structure computed)\n",
                sumCached / n, sumTable / n, sumFresh / n);
    std::printf("(checksum %lld)\n", sink);
    releasePawnHashTable();
    return 0;
}
