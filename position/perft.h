// Leaf counting of the legal move tree (the speed test lives with the console commands).
#pragma once

#include <cstdint>

extern uint64_t perftLeaves;

void perft(int depth);
void perftNode(int side, int depth, int ply);
