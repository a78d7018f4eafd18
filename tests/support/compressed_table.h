// Compressed tablebase files in tests: bytes put into a temporary file, and the whole table
// read back through the block decoder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// An unnamed temporary file holding bytes, positioned at its start.
std::FILE* fileWithBytes(const std::vector<uint8_t>& bytes);

struct DecodedTable {
    int reason = 0;        // header failure reason; 0 when the header was read
    int failedBlock = -1;  // first block that failed to decode, -1 when none
    std::vector<uint8_t> bytes;
};

// Reads the header and decodes every block of the file in turn.
DecodedTable decodeCompressedBytes(const std::vector<uint8_t>& file);
