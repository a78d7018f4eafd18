// Code lengths of a prefix code of least total cost whose codes are at most `limit` bits long
// (package-merge).
#pragma once

#include <cstdint>

// weights[s] = 0 leaves symbol s without a code; a single used symbol gets length 1. Needs
// 2^limit >= the number of used symbols.
void limitedCodeLengths(const uint64_t* weights, int count, int limit, uint8_t* lengths);
