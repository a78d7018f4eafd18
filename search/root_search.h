// Iterative deepening and the root: preparation, the ordered root list, book and forced
// answers, aspiration windows and the principal variation.
#pragma once

#include "search/root_state.h"

// Searches for rootSide in the current Position; returns the root score and leaves the line in
// row 0 of the principal variation (the move to play first).
int iterativeDeepening();
// A new start as far as the search can tell: table, pawn hash, history, killers, search
// records, the game phase of the previous search and the last mate score all cleared, so the
// next search does not depend on earlier ones.
void forgetEarlierSearches();
