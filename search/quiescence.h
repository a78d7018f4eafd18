// Capture search below the horizon: stand pat, then captures and promotions only.
#pragma once

#include "position/types.h"

// Score for side to move; inCheck is accepted for symmetry with alphaBeta and not used.
int quiescence(int side, int ply, int alpha, int beta, int inCheck);
// The same for a side to move known when compiling (White or Black), for the full-width search.
template <int C>
int quiescenceAs(int ply, int alpha, int beta, int inCheck);

// index-th move of the ply's capture list, ordered and pruned on the first call (phase 2), or 0.
// Captures of victims worth less than threshold are dropped, as are losing exchanges.
Move selection_coup_quiescence(int side, int ply, int threshold, int index);
