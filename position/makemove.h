// Playing and taking back a move on the search-side Position, every derived field kept exact.
#pragma once

#include "position/types.h"

// Makes m for side at ply: board, sets, keys, material and the ply state of ply + 1, and the
// key of the new position appended to the key list the repetition test reads.
void makeMove(int side, int ply, Move m);
// A loop over the moves of one node keeps the node's Position once, then makes each move
// from it: unmakeMove restores that Position exactly, so the copy made by makeMove would be
// the same every time.
void keepPositionForMoves(int ply);
void makeMoveFromKept(int side, int ply, Move m);
// Takes m back to the Position as it was before makeMove (or makeMoveFromKept) at that ply.
void unmakeMove(int side, int ply, Move m);
