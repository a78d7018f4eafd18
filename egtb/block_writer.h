// Writing a raw table in the compressed tablebase format: 8192-byte blocks, each coded on its
// own with the file's one canonical code over literal bytes and copies from 24 distances chosen
// for the table, or stored raw where coding does not pay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "egtb/block_format.h"

struct CompressionSummary {
    int64_t blocks = 0;
    int64_t rawBlocks = 0;
    int64_t headerBytes = 0;
    uint32_t distances[BlockDistanceCount] = {};
};

// The signature line every written file starts with (64 bytes, ending in CR LF).
extern const char BlockWriterBanner[BlockBannerBytes + 1];

// Writes the compressed form of table[0..size) to out. False when the table is empty or too
// large for the format's 32-bit block count.
bool compressTable(const uint8_t* table, size_t size, std::vector<uint8_t>& out, CompressionSummary* summary);

// The header of a compressed file with these stored block lengths (a stored length of 8192 is
// a whole block), last block's length, distances and block code; out is replaced by it.
void writeBlockFileHeader(const std::vector<int64_t>& storedLengths, int lastLength,
                          const uint32_t* distances, const uint8_t* codeLengths, std::vector<uint8_t>& out);

// The 24 copy distances compressTable uses for this table, in increasing order.
void chooseCopyDistances(const uint8_t* table, size_t size, uint32_t* distances);
