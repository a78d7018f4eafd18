// Large zeroed blocks for the search tables, backed by 2 MiB pages where the system allows it:
// a table of several megabytes probed at random otherwise spends much of each probe walking
// page tables.
#pragma once

#include <cstddef>

// Zeroed memory of at least bytes, its pages touched only when first used; null when memory
// is short. Release with releaseLargeBlock and the same size.
void* allocateLargeBlock(size_t bytes);
void releaseLargeBlock(void* block, size_t bytes);
