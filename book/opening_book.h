// The opening book: its files, opened at start-up, and the random choice among book moves.
#pragma once

#include <cstdint>

#include "position/types.h"

void seedBookRandom(int64_t seed);
void openBook();
void closeBook();
// A book move for side in the current Position, 0 when the book has none.
Move probeBook(int side);
// Index of key in the key file, -1 when it is absent or no key file is mapped.
int64_t findBookKey(HashKey key);
// Sets the annotation flags of statistics record index; nothing happens when the statistics
// file cannot be opened for update.
void writeBookAnnotation(int64_t index, uint32_t flags);
