// The opening book: its files, opened at start-up, and the random choice among book moves.
#pragma once

#include <cstdint>

#include "position/types.h"

void seedBookRandom(int64_t seed);
void openBook();
void closeBook();
// A book move for side in the current Position, 0 when the book has none.
Move probeBook(int side);
