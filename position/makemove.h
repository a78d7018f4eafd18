// Playing and taking back a move on the search-side Position, every derived field kept exact.
#pragma once

#include "position/types.h"

void makeMove(int side, int ply, Move m);
// A loop over the moves of one node keeps the node's Position once, then makes each move
// from it: unmakeMove restores that Position exactly, so the copy made by makeMove would be
// the same every time.
void keepPositionForMoves(int ply);
void makeMoveFromKept(int side, int ply, Move m);
void unmakeMove(int side, int ply, Move m);
