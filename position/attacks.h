// Is a square attacked by a colour: behind castling, legality, the check bit and in-check tests.
#pragma once

#include <algorithm>

#include "position/tables.h"

int isAttacked(int s, int by);

// Every piece of either colour attacking square directly (a missing king attacks nothing): the
// exchange evaluation and the king-zone count. The sliders' lookups only run when a slider
// stands on a line through the square.
// With an occupancy given, the sliders see through the squares it leaves empty (the men
// standing there still count as attackers if they attack).
inline Bitboard attackersOf(int square, Bitboard occupied) {
    const Position& p = pos;
    // Entry 64 of squareMask is empty: a king square off the board reads it.
    const Bitboard kings = squareMask[std::min(unsigned(p.whiteKingSquare), 64u)] |
                           squareMask[std::min(unsigned(p.blackKingSquare), 64u)];
    Bitboard a = (knightAttacks[square] & (p.whiteKnights | p.blackKnights)) | (kingAttacks[square] & kings) |
                 (pawnSourceWhite[square] & p.whitePawns) | (pawnSourceBlack[square] & p.blackPawns);
    if (bishopRays[square] & p.bishopsQueens) a |= bishopAttacks(square, occupied) & p.bishopsQueens;
    if (rookRays[square] & p.rooksQueens) a |= rookAttacks(square, occupied) & p.rooksQueens;
    return a;
}
inline Bitboard attackersOf(int square) { return attackersOf(square, occupancy()); }

// The same test for a colour known when compiling, inline for the hot loops. Leapers first;
// the sliders' lookups only run when a slider stands on a line through the square.
template <int By>
inline int isAttackedBy(int s) {
    if (unsigned(s) >= 64) return 0;
    const Position& p = pos;
    const Bitboard own = By == White ? p.whitePieces : p.blackPieces;
    if (knightAttacks[s] & (By == White ? p.whiteKnights : p.blackKnights)) return 1;
    const Bitboard diagonalSliders = p.bishopsQueens & own;
    if ((bishopRays[s] & diagonalSliders) && (bishopAttacksFrom(s) & diagonalSliders)) return 1;
    const Bitboard straightSliders = p.rooksQueens & own;
    if ((rookRays[s] & straightSliders) && (rookAttacksFrom(s) & straightSliders)) return 1;
    const int king = By == White ? p.whiteKingSquare : p.blackKingSquare;
    if (unsigned(king) < 64 && (kingAttacks[s] & bitOf(king))) return 1;
    return ((By == White ? pawnSourceWhite[s] & p.whitePawns : pawnSourceBlack[s] & p.blackPawns)) != 0;
}

// Whether By attacks square s on a board whose men stand on 'occupied', counting only By's men
// in 'counted': the test of a position a move would make, before it is made (a king about to
// leave its square is out of 'occupied', a man about to be taken out of 'counted').
template <int By>
inline bool attackedOn(int s, Bitboard occupied, Bitboard counted) {
    const Position& p = pos;
    if (knightAttacks[s] & (By == White ? p.whiteKnights : p.blackKnights) & counted) return true;
    if ((By == White ? pawnSourceWhite[s] & p.whitePawns : pawnSourceBlack[s] & p.blackPawns) & counted)
        return true;
    const int king = By == White ? p.whiteKingSquare : p.blackKingSquare;
    if (unsigned(king) < 64 && (kingAttacks[s] & bitOf(king))) return true;
    const Bitboard diagonalSliders = p.bishopsQueens & counted;
    if ((bishopRays[s] & diagonalSliders) && (bishopAttacks(s, occupied) & diagonalSliders)) return true;
    const Bitboard straightSliders = p.rooksQueens & counted;
    return (rookRays[s] & straightSliders) && (rookAttacks(s, occupied) & straightSliders);
}
