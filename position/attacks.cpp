// The attack test: leapers first, sliders only when one stands on a line through the square.
#include "position/attacks.h"

#include "position/tables.h"

int isAttacked(int s, int by) {
    if (unsigned(s) >= 64) return 0;
    const Position& p = pos;
    Bitboard knights, diagonalSliders, straightSliders, pawnSources;
    int king;
    if (by == White) {
        knights = p.whiteKnights;
        diagonalSliders = p.bishopsQueens & p.whitePieces;
        straightSliders = p.rooksQueens & p.whitePieces;
        king = p.whiteKingSquare;
        pawnSources = pawnSourceWhite[s] & p.whitePawns;
    } else {
        knights = p.blackKnights;
        diagonalSliders = p.bishopsQueens & p.blackPieces;
        straightSliders = p.rooksQueens & p.blackPieces;
        king = p.blackKingSquare;
        pawnSources = pawnSourceBlack[s] & p.blackPawns;
    }

    if (knightAttacks[s] & knights) return 1;
    if ((bishopRays[s] & diagonalSliders) && (bishopAttacksFrom(s) & diagonalSliders)) return 1;
    if ((rookRays[s] & straightSliders) && (rookAttacksFrom(s) & straightSliders)) return 1;
    if (unsigned(king) < 64 && (kingAttacks[s] & squareMask[king])) return 1;
    return pawnSources != 0;
}
