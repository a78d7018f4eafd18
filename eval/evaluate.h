// Static evaluation: root preparation and the lazy evaluation of a position.
#pragma once

#include <cstdint>

#include "position/tables.h"

enum GamePhase : int { PhaseOpening = 0, PhaseMiddlegame = 1, PhaseEndgame = 2 };

// Root preparation before every search; returns the root piece-square sum.
int prepareEvaluation();
// Score from side's point of view; outside (alpha, beta) it may be a lazy bound.
int evaluate(int side, int alpha, int beta, int ply);
int isInsufficientMaterial();

GamePhase decidePhase(GamePhase previousPhase);
// White's pieces added, Black's subtracted, kings included, from the prepared tables.
int sumPieceSquares();

// What the evaluation keeps for a whole search. gamePhase is decided by the root preparation;
// lazyMargin is set to its start by the root search, then raised by the evaluation.
struct EvalRoot {
    GamePhase gamePhase = PhaseOpening;  // fixed for the whole search
    int lazyMargin = 200;                // raised to the largest positional part seen
};
extern EvalRoot evalRoot;

// Piece-square tables prepared at the root, [colour][type][square] (type 1..6), and the knight
// outpost tables [colour][square].
extern int32_t pieceSquareTable[2][7][64];
extern int32_t outpostTable[2][64];
// Lookup by piece code: pieceSquareByCode[code + 6], code -6..6; code 0 reads a zero table.
extern const int32_t* pieceSquareByCode[13];

struct PieceCounts {
    int pawns, knights, bishops, rooks, queens;
};
// Scratch values of the last call, written by the evaluation only (the trace and the tests
// read them).
struct EvalScratch {
    int materialBalance;  // White minus Black
    PieceCounts whiteCounts, blackCounts;
    int whiteMinors, blackMinors, whiteMajors, blackMajors;
    bool whiteCannotWin, blackCannotWin, sameColouredBishops;
};
extern EvalScratch evalScratch;
// Fills the counts and the minor (knight, bishop) and major (rook 1, queen 2) sums above from
// the current Position: the root preparation and every full evaluation.
inline void countPieces() {
    const Position& p = pos;
    evalScratch.whiteCounts = {popCount(p.whitePawns), popCount(p.whiteKnights), popCount(p.whiteBishops),
                               popCount(p.whiteRooks), popCount(p.whiteQueens)};
    evalScratch.blackCounts = {popCount(p.blackPawns), popCount(p.blackKnights), popCount(p.blackBishops),
                               popCount(p.blackRooks), popCount(p.blackQueens)};
    evalScratch.whiteMinors = evalScratch.whiteCounts.knights + evalScratch.whiteCounts.bishops;
    evalScratch.blackMinors = evalScratch.blackCounts.knights + evalScratch.blackCounts.bishops;
    evalScratch.whiteMajors = evalScratch.whiteCounts.rooks + 2 * evalScratch.whiteCounts.queens;
    evalScratch.blackMajors = evalScratch.blackCounts.rooks + 2 * evalScratch.blackCounts.queens;
}

// Piece-weight-indexed weight of an outside passed pawn.
extern const int PasserScale[128];
