// Static evaluation: root preparation and the lazy evaluation of a position.
#pragma once

#include <cstdint>

#include "position/tables.h"

enum GamePhase : int { PhaseOpening = 0, PhaseMiddlegame = 1, PhaseEndgame = 2 };

// Root preparation before every search; returns the root piece-square sum.
int prepareEvaluation();
// Score from side's point of view; outside (alpha, beta) it may be a lazy bound. lazyMargin is
// the search's margin of the first lazy exit: StartLazyMargin when a search begins, read by every
// evaluation and raised to the largest positional part it sees. Beyond the position and the
// root's preparation it is the evaluation's only input from earlier calls.
int evaluate(int side, int alpha, int beta, int ply, int& lazyMargin);
// The same score for the search: what an earlier call of this search worked out for the same
// position (placement, castling bytes of ply and root) beyond the material is taken again
// instead of being worked out anew. Only between two root preparations: prepareEvaluation
// forgets it all.
int evaluateInSearch(int side, int alpha, int beta, int ply, int& lazyMargin);
// Forgets what evaluateInSearch remembers (the root preparation does it).
void forgetEvaluations();
// No mate is possible: bare kings, or a lone knight or bishop (weight 3) against a bare king.
// Piece weights only; the callers check that no pawns are left.
int isInsufficientMaterial();

// The phase: the endgame once either side's piece weight falls below EndgamePieceWeight; before
// that the opening for the first OpeningPlies plies of the game, and on until MiddlegamePlies
// while the side to move at the root can still castle.
constexpr int EndgamePieceWeight = 15;
constexpr int OpeningPlies = 20;
constexpr int MiddlegamePlies = 40;
GamePhase decidePhase(GamePhase previousPhase);
// White's pieces added, Black's subtracted, kings included, from the prepared tables.
int sumPieceSquares();

// Margin of the first lazy exit (on material alone) before any positional part has been seen.
constexpr int StartLazyMargin = 200;
// Margin of the second lazy exit, on material, pawns and king safety, before the piece terms.
constexpr int PositionalLazyMargin = 200;

// What the evaluation keeps for a whole search, decided by the root preparation.
struct EvalRoot {
    GamePhase gamePhase = PhaseOpening;  // fixed for the whole search
};
extern EvalRoot evalRoot;

// Piece-square tables prepared at the root, [colour][type][square] (type 1..6), and the knight
// outpost tables [colour][square]: written by prepareEvaluation only, as they depend on the
// root position (where the kings stand, which pawns are left at home, the phase).
extern int32_t pieceSquareTable[2][7][64];
extern int32_t outpostTable[2][64];
// Root adjustments of those tables, for the colour that owns the piece. Outposts next to the
// enemy king (distance 1) and one square further (2) are worth more.
constexpr int OutpostNextToKingBonus = 2;
constexpr int OutpostTwoFromKingBonus = 1;
// Rooks and queens on the seventh rank while the enemy still has pawns on it to win.
constexpr int RookSeventhRankBonus = 23;
constexpr int QueenSeventhRankBonus = 10;
// Knights and bishops still on their starting squares before the endgame: develop them.
constexpr int UndevelopedMinorPenalty = 10;

struct PieceCounts {
    int pawns, knights, bishops, rooks, queens;
};
// Scratch values of the last call, written by the evaluation only (evaluate, countPieces and
// kingDanger); the queen term, the trace and the tests read them.
struct EvalScratch {
    int materialBalance;  // White minus Black
    PieceCounts whiteCounts, blackCounts;
    int whiteMinors, blackMinors, whiteMajors, blackMajors;
    bool whiteCannotWin, blackCannotWin, sameColouredBishops;
    // King danger of the last kingDanger() call; both 0 when king safety was skipped.
    int whiteKingDanger, blackKingDanger;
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

// Weights of the evaluation frame, White's view unless said otherwise.
// For the side with more minor pieces when the heavy pieces are level, or with two more minors
// against a rook, or three against a queen: minor pieces are worth more than their count (an
// extra piece against pawns, two pieces against a rook and a pawn).
constexpr int MinorPieceEdge = 100;
// King safety counts only while both sides keep this much piece weight to attack with.
constexpr int KingSafetyMinWeight = 13;
// The king-danger term counts this many times.
constexpr int KingDangerWeight = 2;
// For the side to move, outside the endgame.
constexpr int TempoBonus = 5;

// Weight of an outside passed pawn (one that draws the enemy pieces away to one wing) by the
// enemy's piece weight: the fewer pieces left to stop it, the more it is worth. Twice this
// for outside passers on both wings.
inline constexpr int PasserScale[128] = {
    96, 48, 48, 48, 45, 42, 40, 40, 36, 36, 32, 32, 28, 28, 24, 24, 20, 20, 16, 16, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
};
