// The full-width search: null move, internal iterative deepening, fractional extensions,
// principal-variation search, table and tablebase cut-offs, repetition and mate scores.
#pragma once

#include <cstdint>

// Coarse weight of a captured piece by type, for the recapture extension: king 50.
constexpr int32_t CaptureWeight[7] = {0, 1, 3, 3, 5, 10, 50};

// Scores of side to move; depth in eighths of a ply. Returns 0 (meaningless) when stopSearch
// is set on return.
int alphaBeta(int side, int depth, int ply, int alpha, int beta, int inCheck);

// 1 when the position repeats an earlier one with the same side to move since the game's last
// irreversible move; 2 (nothing scanned) when more than 100 plies separate them; else 0.
int isRepetition();
