// Leaf counting of the legal move tree (the speed test lives with the console commands).
#pragma once

#include <cstdint>

// The console's perft: counts from the start position, printing the root moves and the timing;
// returns the count (0 for a refused depth).
uint64_t perft(int depth);
// Leaves of the tree of the given depth below the current position, side to move first.
uint64_t perftNode(int side, int depth, int ply);
