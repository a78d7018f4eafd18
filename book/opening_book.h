// The opening book: its files, opened at start-up, and the random choice among book moves.
#pragma once

#include <cstdint>

void seedBookRandom(int64_t seed);
void openBook();
void closeBook();
