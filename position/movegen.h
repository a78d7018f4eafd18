// Pseudo-legal move generation in a fixed emission order (move ordering starts from it).
#pragma once

#include "position/board.h"

constexpr int MoveStackSize = 8192;
extern Move moveStack[MoveStackSize];
// The list of ply p runs from moveListStart[p] to moveListStart[p + 1].
extern Move* moveListStart[MaxPly + 1];

Move* generateCaptures(int ply, int side, Move* out);
// The same list without the captures of enemy men outside victims, and without en passant
// unless asked, the others in the same order: a caller that would drop those anyway.
// Promotions come whatever they take.
Move* generateCapturesOf(int ply, int side, Move* out, Bitboard victims, bool enPassant);
Move* generateQuiets(int ply, int side, Move* out);
void generateMoves(int side, int ply);
// The generated list of ply with every move that leaves side's king attacked taken out, in
// the same order; returns how many remain.
int generateLegalMoves(int side, int ply);
