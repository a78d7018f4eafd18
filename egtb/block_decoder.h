// Compressed tablebase files: the header with its block index and block code, and the decoding
// of one 8192-byte block at a cache miss.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Per-file decoding state: block starts, copy distances and the block code's tables.
struct BlockDecoder;

// Failure reasons of a header read.
constexpr int DecoderReadError = 2;
constexpr int DecoderOutOfMemory = 5;
constexpr int DecoderFileBroken = 6;

// Reads the header of the compressed table at the start of file. Returns the decoder, or
// nullptr with reasonOut set to one of the reasons above.
BlockDecoder* readCompressedHeader(std::FILE* file, int& reasonOut);
void releaseDecoder(BlockDecoder* decoder);

int decoderBlockSize(const BlockDecoder* decoder);
// (blocks - 1) * block size + the last block's length.
int64_t decodedLength(const BlockDecoder* decoder);
// Bytes the decoder holds, for the registry's allocation count.
size_t decoderBytes(const BlockDecoder* decoder);

// The one decode work area shared by every compressed file; false when it cannot be allocated.
bool allocateDecodeWorkArea();
void releaseDecodeWorkArea();

// Decodes block number `block` into out (room for 8192 bytes). 0 on success; non-zero on any
// failure (no work area, block out of range, seek or read error, malformed block).
int readCompressedBlock(const BlockDecoder* decoder, std::FILE* file, int block, uint8_t* out);
