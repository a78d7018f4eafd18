// The root's records: the ordered list of legal root moves with what each search learnt of
// them, and the last mate announced. Written by the root search and by alphaBeta at ply 0;
// the driver reads rootState.moveCount and clears the mate memory at a new game.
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
struct RootState {
    RootMove moves[MaxRootMoves];
    // Legal moves of the last root list (0: the side to move had none; -1: no search yet).
    int moveCount = -1;
    // Root score of the last search that found a mate (above MateBound); 0 again at a new game.
    int lastMateScore = 0;
    // The engine's view of the game: the score of its last completed iteration, its own searches
    // and ponders (not an analysis), for a draw offer. Not known again at a new game.
    int engineScore = 0;
    int engineScoreKnown = 0;
};
extern RootState rootState;

// A new game: no mate announced and no score known yet (the driver calls it with the start
// position).
void forgetPreviousGame();

// What the search keeps of the game being played beyond its position: the book's count of
// searches without a book move and the last mate announced. A problem played aside (the driver's
// "probleme") takes it and puts it back.
struct GameMemory {
    int bookState;
    int lastMateScore;
};
GameMemory gameMemory();
void restoreGameMemory(const GameMemory& memory);

// Record n - 1 (and its list entry) to the head, marked searched.
void rootToFront(int n);
// Records 0 .. end by orderKey, largest first, equal keys in generation order.
void sortRootMovesByKey();
// Records 1 .. end by nodes, largest first; record 0 stays.
void sortRootMoves();
// Follows row 0 from ply and lengthens it from the transposition table.
void extendPvFromTable(int ply, int side);
