// What the next search may do: table use, null-move reduction, depth, pondering, tablebases and
// the book's state. Written by the driver's commands and start-up, read by the search.
#pragma once

#include "position/board.h"

// A depth limit that never stops the search: as deep as its ply stack goes.
constexpr int UnlimitedDepth = MaxPly;

struct SearchLimits {
    int hashEnabled;            // "mode 5"
    int nullMoveR;              // "mode 11 N"
    int clearHashBeforeSearch;  // "mode 8"
    int ponderEnabled;          // "mode 2", "hard", "easy"
    int maxDepth;               // "niveau", "sd"; pondering lifts it, a ponder hit puts it back
    int tablebasePieces;        // largest tablebase found at start-up, 0 for none
    int bookState;              // 0: no book; 1..4: probe the book; the root counts misses
    int analysing;              // "analyze": no book, no clock, no end but the depth, every line shown
};

extern SearchLimits searchLimits;  // written by the driver; the root counts bookState on,
                                   // a ponder hit restores maxDepth
