// Phased move selection for the full-width search, with the killer and history tables and the
// test that a remembered move can still be played.
#pragma once

#include "position/movegen.h"

// Phases of a node's selector (searchStack[ply].phase), in the order a node not in check goes
// through them; a node starts at PickTableMove, PickEvasions (in check), PickRoot or, in the
// quiescence search, PickCaptures.
enum PickPhase : int32_t {
    PickTableMove = 0,     // the transposition table's move
    PickPvMove = 1,        // the previous iteration's line
    PickCaptures = 2,      // captures generated and ordered
    PickGoodCaptures = 3,  // captures that do not lose material, best first
    PickKiller1 = 4,
    PickKiller2 = 5,
    PickQuietList = 6,             // quiets generated
    PickEvasions = PickQuietList,  // a node in check: its evasion list built whole
    PickQuiets = 7,                // the first quiet by history (table move and killers left out)
    PickQuietsByHistory = 8,       // the next few by history
    PickRest = 9,                  // what is left, in list order; a built evasion list
    PickRoot = 10,                 // the ordered root list by index
};

// Ordering value of each move, parallel to moveStack (sortValue[i] belongs to moveStack[i]).
extern int32_t sortValue[MoveStackSize];

// Stable ordering of a list and its values, highest value first; equal values keep their
// generation order, which the selectors rely on.
void sortByValue(Move* list, int32_t* values, int n);

// Quiet-move success by side and from + 64 * to, capped at 2^31 - 1.
constexpr uint32_t HistoryLimit = 0x7FFFFFFFu;
extern uint32_t history[2][4096];

// Next move of a node not in check, 0 when none is left; index only matters at the root.
Move selectMove(int side, int ply, int index);
// index-th legal move of a node in check (the list is built and sorted on the first call), or 0.
Move selectEvasion(int side, int ply, int index);
// Killer and history bookkeeping after a node's move loop with at least one legal move.
void updateKillersHistory(int side, int cutOff, int best, int ply, int depth, Move bestMove);
// 1 if a remembered move (table, PV, killer) is pseudo-legal in the current Position.
int isMoveValid(int ply, int side, Move move);

// Root preparation: forget the killers of every ply; age the history (divide by 8).
void clearKillers();
void ageHistory();
void clearHistory();
