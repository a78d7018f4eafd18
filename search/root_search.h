// Iterative deepening and the root: preparation, the ordered root list, book and forced
// answers, aspiration windows and the principal variation.
#pragma once

#include <cstdint>

#include "search/root_state.h"

// Searches for rootSide in the current Position; returns the root score and leaves the line in
// row 0 of the principal variation (the move to play first).
int iterativeDeepening();
// The root's part in alphaBeta's move loop at ply 0: which moves this pass of the root still
// searches, the clock before each, and what a new best move changes.
enum class RootMoveStart { Search, Searched, TimeUp };
// Root move `index` (in the order the selector gives them): Searched when this pass of the root
// has done it already; TimeUp, with stopSearch set, when the clock says stop; otherwise Search,
// the move marked searched.
RootMoveStart startRootMove(int index);
// Before a root move is searched again with the full window: true, with stopSearch set, when the
// clock says stop.
bool rootTimeUp();
// The nodes root move `index` took, counted from nodesBefore.
void finishRootMove(int index, uint64_t nodesBefore);
// The legal-th legal root move is the new best: the root's score, the move to the head of the
// list, the line lengthened from the table and shown.
void newBestRootMove(int legal, int score);

// A new start as far as the search can tell: table, pawn hash, history, killers, search
// records, the game phase of the previous search and the last mate score all cleared, so the
// next search does not depend on earlier ones.
void forgetEarlierSearches();
