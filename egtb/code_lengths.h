// The description of a code's lengths in a compressed tablebase header: up to 128 lengths as
// fixed-width numbers with runs of zeros; more as symbols of two small codes (A: a length or a
// repeated length, B: the repeat count) themselves described by the first form.
#pragma once

#include <cstdint>
#include <vector>

#include "egtb/bit_reader.h"

// Reads n lengths (n <= 1024); false when the description is broken.
bool readCodeLengths(BitReader& in, int n, uint8_t* lengths);

class BitWriter;
// Writes the description of n lengths (each 0..31) that readCodeLengths reads back.
void writeCodeLengths(BitWriter& out, int n, const uint8_t* lengths);
