// The two-table transposition table: depth-preferred slots and a second table beside them.
#pragma once

#include <cstdint>

struct TranspositionEntry {
    uint32_t keyLow;
    uint32_t keyHigh;
    uint32_t move;   // bits 0-20 of the move word
    int32_t score;   // mate scores relative to this node
    uint16_t flags;  // age 0-2, mate threat 0x1000, exact 0x2000, lower 0x4000, upper 0x8000
    uint16_t depth;  // eighths of a ply
    uint32_t unused;
};
static_assert(sizeof(TranspositionEntry) == 24, "24-byte table entries");

// Allocates both tables with 2^sizeLog2 entries each (and the pawn hash table beside them),
// cleared. False, with nothing allocated, when the size is unusable or memory is short.
bool allocateTranspositionTable(int sizeLog2);
void releaseTranspositionTable();
void clearTranspositionTable();
