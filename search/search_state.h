// The search's per-ply records and the state every part of the search shares during one
// search (reset by the root before each search).
#pragma once

#include <cstdint>

#include "position/board.h"

// Why the value of a node is final, copied up with the principal variation.
enum ExitReason {
    ExitNone = 0,
    ExitNullMove = 1,
    ExitRepetition = 2,
    ExitStalemate = 3,
    ExitTable = 4,
    ExitTablebase = 5
};

// extFlags bits.
constexpr uint32_t InCheckFlag = 1;
constexpr uint32_t SeventhRankExtension = 2;
constexpr uint32_t RecaptureExtension = 4;
constexpr uint32_t SingleReplyExtension = 8;

struct SearchPly {
    int32_t move;  // the move searched at this ply, -1 while the null move is searched
    int32_t captureWeight;
    int32_t promotion;
    uint32_t extFlags;
    int32_t afterNull;
    Move hashMove;  // from the table or from internal iterative deepening, 0 if none

    // Move ordering: killers and the pick state of this ply's selector.
    Move killer1, killer2;
    int32_t killer1Count, killer2Count;
    int32_t phase;
    int32_t count;
    Move* cursor;

    // Triangular principal variation: row p holds the line from ply p, entries p .. pvLength - 1.
    Move pv[MaxPly];
    int32_t pvLength;
    int32_t exitReason;
};

extern SearchPly searchStack[MaxPly];

// The state every part of one search shares. Written by the search only: the root resets it
// before each search, the words read during a search set stopSearch and pondering.
struct SearchState {
    uint64_t nodeCount;
    int stopSearch;
    int pollCountdown;
    int pollInterval = 50000;
    int followPv;
    int iterationDepth;  // plies of the current iteration
    int rootScore;
    int previousIterationScore;
    int fullRootWidth;
    int firstMoveAlone;  // the first root move is still being searched alone
    int failLow;         // this iteration has failed low at the root
    Move previousPv[MaxPly];
    int lastCompletedDepth;
    int pondering;  // the search runs on the opponent's time
    // The evaluation's margin of its first lazy exit: started by the root, raised by evaluate.
    int lazyMargin;
    // A command took the move away (a new game, a takeback, the end of the game): nothing is
    // played, and the word waits for the command loop.
    int abandoned;
};

extern SearchState searchState;

// Clears the per-ply records (killers, pick states, lines) and the shared flags.
void clearSearchState();
