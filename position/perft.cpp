// Leaf counting of the legal move tree, and the timed passes of the "perf" speed test.
#include "position/perft.h"

#include <cstdio>

#include "eval/evaluate.h"
#include "platform/clock.h"
#include "position/attacks.h"
#include "position/board.h"
#include "position/makemove_inline.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/setup.h"

uint64_t perftLeaves;

namespace {

// The deepest chain of the widest pseudo-legal lists must fit the shared move stack, and the
// ply records end at MaxPly; nobody waits for a count this deep anyway.
constexpr int MaxPerftDepth = 24;

inline uint64_t hundredths() { return tickMilliseconds() / 10; }

// Every move is made, tested and taken back, the leaves' too: the count checks generation and
// make/unmake together, and its timing measures exactly that work. One instance per colour,
// so that make, unmake and the attack test come inline without a colour test.
template <int C>
void countNode(int depth, int ply) {
    generateMoves(C, ply);
    const int8_t& ownKing = C == White ? pos.whiteKingSquare : pos.blackKingSquare;
    Move* const end = moveListStart[ply + 1];
    uint64_t leaves = 0;
    for (Move* m = moveListStart[ply]; m < end; ++m) {
        moveupdate::make<C>(ply, *m);
        if (!isAttackedBy<C ^ 1>(ownKing)) {
            if (ply == 0) {
                moveToText(stdout, *m);
                fputs("\n", stdout);
            }
            if (depth == 1) ++leaves;  // the child would only count itself
            else countNode<C ^ 1>(depth - 1, ply + 1);
        }
        moveupdate::unmake<C>(ply, *m);
    }
    perftLeaves += leaves;
}

// The timed loop of the speed test's second and third passes: generation, then every move made
// and taken back, evaluated in between for the third.
template <int C, bool Evaluate>
void generateMakeUnmake(int repetitions) {
    for (int i = 0; i < repetitions; ++i) {
        generateMoves(C, 0);
        for (Move* m = moveListStart[0]; m < moveListStart[1]; ++m) {
            moveupdate::make<C>(0, *m);
            if constexpr (Evaluate) evaluate(rootSide, -30001, 30001, 0);
            moveupdate::unmake<C>(0, *m);
        }
    }
}

template <bool Evaluate>
void generateMakeUnmake(int side, int repetitions) {
    if (side == White) generateMakeUnmake<White, Evaluate>(repetitions);
    else generateMakeUnmake<Black, Evaluate>(repetitions);
}

}  // namespace

void perftNode(int side, int depth, int ply) {
    if (depth <= 0) ++perftLeaves;
    else if (side == White) countNode<White>(depth, ply);
    else countNode<Black>(depth, ply);
}

void perft(int depth) {
    if (depth < 0 || depth > MaxPerftDepth) {
        std::printf("Profondeur de perft impossible : %d\n", depth);
        std::fflush(stdout);
        return;
    }
    const uint64_t t0 = hundredths();
    gameRestart(game);
    loadGameIntoPosition(game);
    perftLeaves = 0;
    moveListStart[0] = moveStack;
    perftNode(White, depth, 0);
    const uint64_t t = hundredths() - t0;
    printf("Nombre noeud : %llu T : %.2fs\n", (unsigned long long)perftLeaves, double(t) / 100);
    if (t != 0) printf("%llu noeuds/seconde\n", (unsigned long long)(perftLeaves * 100 / t));
    fflush(stdout);
}

void speedTest() {
    const int side = rootSide;
    constexpr int Repetitions = 1000000;

    moveListStart[0] = moveStack;
    uint64_t t0 = hundredths();
    for (int i = 0; i < Repetitions; ++i) generateMoves(side, 0);
    uint64_t t = hundredths() - t0;
    const int n = int(moveListStart[1] - moveListStart[0]);
    const int total = n * Repetitions;
    printf("Coups générés : %d coups, temps=%.2f s (%.2f coups/s)\n", total, double(t) / 100,
           double(total) / (double(t) / 100));

    t0 = hundredths();
    generateMakeUnmake<false>(side, Repetitions);
    t = hundredths() - t0;
    printf("Coups générés/simule/desimule : %d coups, temps=%.2f s (%.2f coups/s)\n", total, double(t) / 100,
           double(total) / (double(t) / 100));

    const int64_t s0 = calendarSeconds();
    prepareEvaluation();
    generateMakeUnmake<true>(side, Repetitions);
    const int e = int(calendarSeconds() - s0);
    printf("Coups générés/simule/evaluation/desimule : %d coups, temps=%d s (%.2f coups/s)\n", total, e,
           double(total) / double(e));
    fflush(stdout);
}
