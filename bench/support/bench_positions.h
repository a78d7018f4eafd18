// The fixed set of opening, middlegame and endgame positions the benchmarks measure on. The
// search bench's node total over them is the bench signature, so the list never changes.
#pragma once

constexpr int BenchPositionCount = 40;
extern const char* const BenchPositions[BenchPositionCount];
