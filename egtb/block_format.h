// Layout of compressed tablebase files, shared by the block decoder and the block writer: the
// header constants, the block code's symbol set and the copy lengths of its symbols.
#pragma once

// A file is its header, then the stored blocks one after the other. Header, integers big-endian:
// bytes 0..63 a signature line ending in CR LF; 64..67 the header's length, checksum included;
// 68..69 unused (written as zero); 70 log2 of the block size; 71 the number of copy distances
// (24); 72..75 the number of blocks; 76..79 BlockHeaderMagic. Then a bit stream, most
// significant bit first, in fields of log2(block size) bits: each block's stored length, then
// the last block's decoded length (0 meaning a whole block in both), then the 24 copy
// distances; from the next byte the code's lengths (code_lengths.h), zero bits to a byte, and
// the checksum of all before it.
// A block stored as long as it decodes is raw bytes; a shorter one is coded: symbols of the
// file's code, each copy symbol followed by its extra bits, padded with zeros to a byte.
#include <cstdint>

constexpr int BlockHeaderFixedBytes = 80;  // banner, header length, block size, counts, magic
constexpr int BlockBannerBytes = 64;
constexpr int BlockMinimumHeaderBytes = 84;
// The largest block size a header may give (2^16); the probe reads only 2^13.
constexpr int BlockMaximumSizeBits = 16;
constexpr int BlockTableSizeBits = 13;  // the only block size the tablebase cache reads
constexpr int BlockTableSize = 1 << BlockTableSizeBits;
constexpr int BlockDistanceCount = 24;
constexpr uint32_t BlockHeaderMagic = 0x004001F5;

// Block code: 256 literal bytes, then 32 copy-length slots for each of the 24 distances.
constexpr int BlockLiteralCount = 256;
constexpr int BlockLengthSlots = 32;
constexpr int BlockSymbolCount = BlockLiteralCount + BlockDistanceCount * BlockLengthSlots;
// Code lengths run 0..31 in the header's description of the code.
constexpr int BlockMaximumCodeLength = 31;
constexpr int BlockShortLengthSlots = 15;  // slots 0..14 copy 1..15 bytes with no extra bits

constexpr int blockCopySymbol(int distanceSlot, int lengthSlot) {
    return BlockLiteralCount + distanceSlot * BlockLengthSlots + lengthSlot;
}
// Extra bits that follow a copy symbol of this length slot.
constexpr int copyExtraBits(int lengthSlot) {
    return lengthSlot < BlockShortLengthSlots ? 0 : lengthSlot - 14;
}
// Shortest copy of a length slot; the extra bits add to it.
constexpr int64_t copyLengthBase(int lengthSlot) {
    return lengthSlot < BlockShortLengthSlots ? lengthSlot + 1 : (int64_t{1} << (lengthSlot - 14)) + 14;
}
// The length slot that codes a copy of `length` bytes (length >= 1).
constexpr int copyLengthSlot(int64_t length) {
    if (length <= BlockShortLengthSlots) return static_cast<int>(length - 1);
    int slot = BlockShortLengthSlots;
    while (slot + 1 < BlockLengthSlots && copyLengthBase(slot + 1) <= length) ++slot;
    return slot;
}
