// Leaf counting and the move-machinery speed test.
#pragma once

#include <cstdint>

extern uint64_t perftLeaves;

void perft(int depth);
void perftNode(int side, int depth, int ply);
void speedTest();
