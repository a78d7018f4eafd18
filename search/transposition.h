// The two-table transposition table: depth-preferred slots and a second table beside them.
#pragma once

#include <cstdint>

#include "position/types.h"

// 16 bytes, so that the two slots of an index share one 32-byte half of a cache line. Scores
// fit 16 bits: the search's values lie within +-30001 and a mate stored relative to its node
// moves them by less than the 64 plies; depths (eighths of a ply) stay below 8 * MaxPly.
struct TranspositionEntry {
    uint32_t keyLow;
    uint32_t keyHigh;
    uint32_t move : 21;   // bits 0-20 of the move word
    uint32_t depth : 11;  // eighths of a ply
    int16_t score;        // mate scores relative to this node
    uint16_t flags;       // age 0-2, mate threat 0x1000, exact 0x2000, lower 0x4000, upper 0x8000
};
static_assert(sizeof(TranspositionEntry) == 16, "16-byte table entries");
constexpr int TableMaxDepth = (1 << 11) - 1;

constexpr uint16_t TableAgeMask = 0x0007;
constexpr uint16_t TableMateThreat = 0x1000;
constexpr uint16_t TableExactBound = 0x2000;
constexpr uint16_t TableLowerBound = 0x4000;
constexpr uint16_t TableUpperBound = 0x8000;

// What probeTable tells the search.
enum TableProbeResult {
    ProbeExact = 0,        // deep enough, exact: the score is the node's value
    ProbeLowerBound = 1,   // deep enough, the score may raise alpha
    ProbeUpperBound = 2,   // deep enough, the score may lower beta
    ProbeNullUseless = 3,  // too shallow, but a null move would not reach beta
    ProbeMiss = 4          // no entry, or too shallow
};

// Allocates both tables with 2^sizeLog2 entries each (and the pawn hash table beside them),
// cleared. False, with nothing allocated, when the size is unusable or memory is short.
bool allocateTranspositionTable(int sizeLog2);
// The largest size (log2 of the entries of each table) whose tables and pawn hash table fit in
// bytes; the smallest size the engine takes when even that does not fit.
int tableSizeForMemory(int64_t bytes);
void releaseTranspositionTable();
void clearTranspositionTable();

// Looks up pos.hashKey for the side to move. On a match move gets the stored move, mateThreat
// 0x1000 or 0 and score the stored score (relative to the root, at this ply, only when the
// entry is at least depth deep). Returns a TableProbeResult.
int probeTable(int side, int& score, int beta, Move& move, int depth, int ply, int& mateThreat);
// Asks the cache for the slots of pos.hashKey with side to move, ahead of the probe: a node
// about to be entered issues it at once, and the work before its probe hides the wait.
void prefetchTable(int side);
// Stores the result of a node searched with the window (alpha, beta); the bound comes from
// where score lies in that window. A non-zero mateThreat is kept with the entry.
void storeTable(int side, int alpha, int beta, int score, Move move, int depth, int ply, int mateThreat);
// Starts a new search generation: entries of older ones lose their place in the first table.
void ageTable();
// Current generation, 0-7.
int tableAge();

// For tests: the two slots (depth-preferred, second) the key would use for that side.
// Null pointers when no table is allocated.
void tableSlots(int side, uint64_t key, const TranspositionEntry** depthSlot,
                const TranspositionEntry** secondSlot);
