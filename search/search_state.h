// The search's per-ply records and the state every part of the search shares during one
// search (reset by the root before each search).
#pragma once

#include <cstdint>

#include "position/board.h"

// Why the value of a node is final, copied up with the principal variation.
enum ExitReason { ExitNone = 0, ExitNullMove = 1, ExitRepetition = 2, ExitStalemate = 3, ExitTable = 4,
                  ExitTablebase = 5 };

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

extern uint64_t nodeCount;
extern int stopSearch;
extern int pollCountdown;
extern int pollInterval;
extern int followPv;
extern int iterationDepth;     // plies of the current iteration
extern int rootScore;
extern int previousIterationScore;
extern int fullRootWidth;
extern int firstMoveAlone;     // the first root move is still being searched alone
extern int failLow;            // this iteration has failed low at the root
extern Move previousPv[MaxPly];
extern int lastCompletedDepth;
extern int pondering;          // the search runs on the opponent's time

// Clears the per-ply records (killers, pick states, lines) and the shared flags.
void clearSearchState();
