// Canonical prefix codes given by one length per symbol: shorter codes first, and within one
// length in increasing symbol order.
#pragma once

#include <cstdint>

enum class CodeShape {
    Empty,     // no symbol has a code
    Single,    // one symbol of length 1, decoded without reading a bit
    Complete,  // every bit string starts with exactly one code
    Broken     // over-subscribed, incomplete, or a lone symbol of another length
};

// Lengths are 0 (no code) .. 31.
CodeShape codeShape(const uint8_t* lengths, int count);

// Fills codes[s] with the code of every symbol of non-zero length (its low lengths[s] bits).
void assignCanonicalCodes(const uint8_t* lengths, int count, uint32_t* codes);
