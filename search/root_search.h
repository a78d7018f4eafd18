// Iterative deepening and the root: preparation, the ordered root list, book and forced
// answers, aspiration windows and the principal variation.
#pragma once

#include <cstdint>

#include "position/types.h"

// One legal root move; record k belongs to entry k of the ply-0 move list.
struct RootMove {
    Move move;
    int32_t orderKey;
    int32_t searched;  // searched in the current pass of the root
    uint32_t nodes;    // nodes spent on the move in its last search
    int32_t unused[4];
};
static_assert(sizeof(RootMove) == 32, "32-byte root records");

constexpr int MaxRootMoves = 512;
extern RootMove rootMoves[MaxRootMoves];
// Legal moves of the last root list (0: the side to move had none; -1: no search yet).
extern int rootMoveCount;

// Searches for rootSide in the current Position; returns the root score and leaves the line in
// row 0 of the principal variation (the move to play first).
int iterativeDeepening();
// Follows row 0 from ply and lengthens it from the transposition table.
void extendPvFromTable(int ply, int side);
// Record n - 1 (and its list entry) to the head, marked searched.
void rootToFront(int n);
// Records 1 .. end by nodes, largest first; record 0 stays.
void sortRootMoves();
// A new start as far as the search can tell: table, pawn hash, history, killers, search
// records, the game phase of the previous search and the last mate score all cleared, so the
// next search does not depend on earlier ones.
void forgetEarlierSearches();
