// Endgame tablebase lookups from the search.
#pragma once

#include <cstdint>

// 1 when the current Position was found in a tablebase: scoreOut gets the value for the side
// to move (TablebaseMateScore minus the distance to mate in plies, DrawScore for a draw), not yet corrected
// by the ply. 0 when no table answers.
int probeTablebase(int& scoreOut, int side);

// The same for a position given as ten counts (White's pawns, knights, bishops, rooks,
// queens, then Black's) and two square lists (slot 0 the king, slots 4t..4t+3 the men of type
// t in increasing square order). epSquare 0 means none; positions are probed as if no capture
// en passant were possible.
int probeTable(const int counts[10], const int* whiteSquares, const int* blackSquares, int side, int epSquare,
               int& scoreOut);

// The ten counts and the two square lists of the current Position, as probeTablebase passes
// them to probeTable.
void positionMaterial(int counts[10], int* whiteSquares, int* blackSquares);

// The search score of a value on the 16-bit scale below; false for "no information".
bool tableValueScore(int v, int& scoreOut);

// A stored byte on the 16-bit scale: 0 draw, 32640 + b for a win in 127 - b moves, b - 32640
// for a loss, 32767 for no information.
int convertStoredByte(int stored);
// The stored value of table id at index on that scale, with the known faulty entries mended.
int convertTableValue(int id, int side, uint32_t index);
