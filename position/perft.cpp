// Leaf counting of the legal move tree, and the timed passes of the "perf" speed test.
#include "position/perft.h"

#include <cstdio>

#include "eval/evaluate.h"
#include "platform/clock.h"
#include "position/attacks.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/setup.h"
#include "position/tables.h"

uint64_t perftLeaves;

namespace {

// The deepest chain of the widest pseudo-legal lists must fit the shared move stack, and the
// ply records end at MaxPly; nobody waits for a count this deep anyway.
constexpr int MaxPerftDepth = 24;

inline int ownKingSquare(int side) { return side == White ? pos.whiteKingSquare : pos.blackKingSquare; }

inline uint64_t hundredths() { return tickMilliseconds() / 10; }

inline bool leavesOwnKingAttacked(int side, int ply, Move m) {
    makeMove(side, ply, m);
    const bool attacked = isAttacked(ownKingSquare(side), side ^ 1);
    unmakeMove(side, ply, m);
    return attacked;
}

// Own pieces standing alone between the own king and an enemy slider on the same line.
template <int C>
Bitboard pinnedPieces(int king) {
    const Bitboard own = C == White ? pos.whitePieces : pos.blackPieces;
    const Bitboard enemy = C == White ? pos.blackPieces : pos.whitePieces;
    const Bitboard occupied = own | enemy;
    Bitboard snipers = ((bishopRays[king] & pos.bishopsQueens) | (rookRays[king] & pos.rooksQueens)) & enemy;
    Bitboard pinned = 0;
    while (snipers) {
        const int s = 63 - __builtin_ctzll(snipers);
        snipers &= snipers - 1;
        const Bitboard blockers = between[king][s] & occupied;
        if (blockers && !(blockers & (blockers - 1))) pinned |= blockers & own;
    }
    return pinned;
}

// Legal moves of the list at ply, counted without playing most of them: out of check, a
// piece that is not pinned (or moves along its pin) cannot expose its king, and castling was
// already tested square by square by the generator. King steps are tested with the king lifted
// off the board; en passant and every move out of check are played.
template <int C>
uint64_t countLegalMoves(int ply) {
    const int king = C == White ? pos.whiteKingSquare : pos.blackKingSquare;
    const Move* const begin = moveListStart[ply];
    const Move* const end = moveListStart[ply + 1];
    uint64_t count = 0;
    if (isAttacked(king, C ^ 1)) {
        for (const Move* m = begin; m < end; ++m) count += !leavesOwnKingAttacked(C, ply, *m);
        return count;
    }
    const Bitboard pinned = pinnedPieces<C>(king);
    Bitboard& own = C == White ? pos.whitePieces : pos.blackPieces;
    for (const Move* m = begin; m < end; ++m) {
        const int from = moveFrom(*m), to = moveTo(*m);
        if (movePiece(*m) == King) {
            if (from == king && (to == from + 2 || to == from - 2)) {
                ++count;
                continue;
            }
            // Lift the king so that a slider's ray runs through its old square.
            own ^= bitOf(from);
            pos.occupiedRot90 ^= rot90Mask[from];
            pos.occupiedDiagA8H1 ^= diagA8H1Mask[from];
            pos.occupiedDiagA1H8 ^= diagA1H8Mask[from];
            count += !isAttacked(to, C ^ 1);
            own ^= bitOf(from);
            pos.occupiedRot90 ^= rot90Mask[from];
            pos.occupiedDiagA8H1 ^= diagA8H1Mask[from];
            pos.occupiedDiagA1H8 ^= diagA1H8Mask[from];
        } else if (movePiece(*m) == Pawn && moveCaptured(*m) == Pawn && pos.board[to] == 0) {
            count += !leavesOwnKingAttacked(C, ply, *m);
        } else if (!(pinned & bitOf(from)) || direction[king][from] == direction[king][to]) {
            ++count;
        }
    }
    return count;
}

}  // namespace

void perftNode(int side, int depth, int ply) {
    if (depth <= 0) {
        ++perftLeaves;
        return;
    }
    generateMoves(side, ply);
    if (depth == 1 && ply > 0) {
        perftLeaves += side == White ? countLegalMoves<White>(ply) : countLegalMoves<Black>(ply);
        return;
    }
    Move* const end = moveListStart[ply + 1];
    for (Move* m = moveListStart[ply]; m < end; ++m) {
        makeMove(side, ply, *m);
        if (isAttacked(ownKingSquare(side), side ^ 1)) {
            unmakeMove(side, ply, *m);
            continue;
        }
        if (ply == 0) {
            moveToText(stdout, *m);
            fputs("\n", stdout);
        }
        if (depth == 1) ++perftLeaves;  // the child would only count itself
        else perftNode(side ^ 1, depth - 1, ply + 1);
        unmakeMove(side, ply, *m);
    }
}

void perft(int depth) {
    if (depth > MaxPerftDepth) depth = MaxPerftDepth;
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
    for (int i = 0; i < Repetitions; ++i) {
        generateMoves(side, 0);
        for (Move* m = moveListStart[0]; m < moveListStart[1]; ++m) {
            makeMove(side, 0, *m);
            unmakeMove(side, 0, *m);
        }
    }
    t = hundredths() - t0;
    printf("Coups générés/simule/desimule : %d coups, temps=%.2f s (%.2f coups/s)\n", total, double(t) / 100,
           double(total) / (double(t) / 100));

    const int64_t s0 = calendarSeconds();
    prepareEvaluation();
    for (int i = 0; i < Repetitions; ++i) {
        generateMoves(side, 0);
        for (Move* m = moveListStart[0]; m < moveListStart[1]; ++m) {
            makeMove(side, 0, *m);
            evaluate(rootSide, -30001, 30001, 0);
            unmakeMove(side, 0, *m);
        }
    }
    const int e = int(calendarSeconds() - s0);
    printf("Coups générés/simule/evaluation/desimule : %d coups, temps=%d s (%.2f coups/s)\n", total, e,
           double(total) / double(e));
    fflush(stdout);
}
