// Move generation in a fixed emission order (move ordering starts from it): the pseudo-legal
// lists, and the legal list, which is the pseudo-legal one with the illegal moves left out.
#pragma once

#include <cassert>

#include "position/board.h"

// The move stack and its frames are the search board's (board.h).
// More moves than any position has (218).
constexpr int MaxPositionMoves = 256;

// The ply-0 list starts at the bottom of the stack: before a root's list is generated.
inline void resetMoveStack() { moveListStart[0] = moveStack; }
// The list of ply ends at end: the next ply's list starts there. Every frame of the stack is set
// through this (or a generator), within the stack and after the list's own start.
inline void endMoveList(int ply, Move* end) {
    assert(end >= moveListStart[ply] && end <= moveStack + MoveStackSize);
    moveListStart[ply + 1] = end;
}
// A list written from out on fits in the stack whatever the position.
inline bool moveListFits(const Move* out) {
    return out >= moveStack && out + MaxPositionMoves <= moveStack + MoveStackSize;
}

// Captures (en passant included) and queen promotions of side, pseudo-legal, written from out on;
// returns the new end. The under-promotions come with the quiet moves.
Move* generateCaptures(int ply, int side, Move* out);
// The same list without the captures of enemy men outside victims, and without en passant
// unless asked, the others in the same order: a caller that would drop those anyway.
// Promotions come whatever they take.
Move* generateCapturesOf(int ply, int side, Move* out, Bitboard victims, bool enPassant);
// Castling, piece moves to empty squares, pawn pushes and the under-promotions.
Move* generateQuiets(int ply, int side, Move* out);
// Captures then quiet moves of side into ply's list, ending it (moveListStart[ply + 1]).
void generateMoves(int side, int ply);
// The legal moves of side, captures then quiet moves as generateMoves lists them with every
// move that would leave side's king attacked left out, written from out on; returns the end.
// Worked out from the check and the pins, without making the moves.
Move* generateLegal(int ply, int side, Move* out);
// The same list as ply's list, ending it; returns how many moves it holds.
int generateLegalMoves(int side, int ply);
