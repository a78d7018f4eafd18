// Thinking on the opponent's time.
#pragma once

#include "position/types.h"

// True when the last search left an expected reply to ponder on.
bool ponderPredictionAvailable();
// Ponders on the expected reply; returns 1 on a ponder hit. opponentMove gets the opponent's
// move read during the search (0 if none), engineMove the settled answer on a hit.
int ponder(Move* opponentMove, Move* engineMove);
