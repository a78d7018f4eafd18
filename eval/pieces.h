// Piece, mobility and king-safety terms; each is a bonus for the colour that owns the piece
// unless it says White's view.
#pragma once

#include "eval/pawn_hash.h"
#include "position/tables.h"

extern const int KnightTropism[8];
extern const int BishopTropism[8];
extern const int RookTropism[8];
extern const int KingDangerTable[64];

// King danger of the last kingDanger() call; both 0 when king safety was skipped.
extern int whiteKingDanger, blackKingDanger;

int evaluateKnight(int square, int colour);
int evaluateBishop(int square, int colour);
int evaluateRook(int square, int colour);
int evaluateQueen(int square, int colour);
int evaluateKing(int square, int colour, int ply);
// The piece terms of one colour, knights, bishops, rooks, queens, then the king, summed; with
// byType, each type's sum as well, by piece type. In the same file as the terms, so that the
// walk takes them inline for its colour.
template <int Colour>
int pieceTermsOf(int ply, int* byType);

// White's view.
int centreAndCastling(int ply);
int kingDanger();
int kingZoneTerm();
// Bishop pair (+20) and bad bishop (perPawn for each own pawn on a lone bishop's colour).
int bishopPairTerm(int perPawn);
// All piece terms of the endgame path, White's view; rooks use evaluateRook.
int evaluateEndgame();
int evaluateKnightEndgame(int square, int colour);
int evaluateBishopEndgame(int square, int colour);
int evaluateQueenEndgame(int square, int colour);
int evaluateKingEndgame(int square, int colour);

// Light squares: b1, d1, ..., a2, ...
constexpr Bitboard lightSquaresMask() {
    Bitboard m = 0;
    for (int s = 0; s < 64; ++s)
        if ((fileOf(s) + rankOf(s)) & 1) m |= bitOf(s);
    return m;
}
constexpr Bitboard LightSquares = lightSquaresMask();

inline int chebyshevDistance(int a, int b) {
    int df = fileOf(a) - fileOf(b), dr = rankOf(a) - rankOf(b);
    if (df < 0) df = -df;
    if (dr < 0) dr = -dr;
    return df > dr ? df : dr;
}

// The smaller of the differences of the two diagonal numbers (file - rank, file + rank).
inline int diagonalDistance(int a, int b) {
    int d1 = (fileOf(a) - rankOf(a)) - (fileOf(b) - rankOf(b));
    int d2 = (fileOf(a) + rankOf(a)) - (fileOf(b) + rankOf(b));
    if (d1 < 0) d1 = -d1;
    if (d2 < 0) d2 = -d2;
    return d1 < d2 ? d1 : d2;
}

// The king-nearness terms of a piece, by the enemy king's square and the piece's, [king][square]:
// the tropism of knights, bishops and rooks, the bishops' diagonal nearness
// 2 * (4 - diagonalDistance) and the queens' 2 * (7 - rank and file distance). Read from one
// line per table for a given king instead of working out the distances for every piece.
struct KingNearness {
    int8_t knight[64][64];
    int8_t bishop[64][64];
    int8_t rook[64][64];
    int8_t queen[64][64];
};
extern const KingNearness kingNearness;

// A piece standing right in front of an enemy passed pawn.
inline int blockadeBonus(int s, int colour) {
    if (colour == White) {
        if (s < 56 && (pos.blackPawns & squareMask[s + 8]) &&
            (pawnInfo.blackPassedFiles & fileBit(fileOf(s))))
            return (fileOf(s) == 3 || fileOf(s) == 4) ? 6 : 3;
    } else {
        if (s >= 8 && (pos.whitePawns & squareMask[s - 8]) &&
            (pawnInfo.whitePassedFiles & fileBit(fileOf(s))))
            return (fileOf(s) == 3 || fileOf(s) == 4) ? 6 : 3;
    }
    return 0;
}
