// Registration of the endgame tablebase files found at start-up.
#pragma once

#include <cstdint>

// Registers the tablebases under path with a block cache of cacheBytes; returns the largest
// piece count available, 0 when none.
int registerTablebases(const char* path, int64_t cacheBytes);
