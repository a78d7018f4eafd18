#include "egtb/block_decoder.h"

#include <sys/types.h>

#include <cstring>
#include <memory>
#include <new>

#include "egtb/bit_reader.h"
#include "egtb/block_checksum.h"
#include "egtb/block_format.h"
#include "egtb/code_lengths.h"
#include "egtb/prefix_decoder.h"
#include "egtb/read_at.h"

struct BlockDecoder {
    int sizeBits = 0;                   // log2 of the block size, also the width of the header's fields
    int64_t blocks = 0;                 // at least 1
    int lastLength = 0;                 // decoded bytes of the last block
    int longestStored = 0;              // the longest stored block, in bytes
    std::unique_ptr<int64_t[]> starts;  // blocks + 1 file offsets; the last one ends the data
    uint32_t distances[BlockDistanceCount] = {};  // the copy distances of the 24 distance slots
    // The first 13 bits of a code are looked up in one step; longer codes are rare.
    PrefixDecoder<13, BlockSymbolCount> code;
};

namespace {

// Set when the work area is made and wiped before it is freed: blocks are decoded only into
// a marked area.
constexpr uint32_t WorkAreaMark = 0x79A3F29D;
// A stored block never exceeds the block size the cache reads; the reader keeps 32 bytes of
// slack after it.
constexpr int WorkInputBytes = BlockTableSize + 32;

// The input buffer of the block being decoded, kept off the stack and shared by every file: the
// probe decodes one block at a time.
struct DecodeWorkArea {
    uint32_t mark = 0;
    uint8_t input[WorkInputBytes];
    uint8_t* output = nullptr;
    int expected = 0;
    int64_t block = 0;
};
DecodeWorkArea* workArea = nullptr;

// The header's integers are big-endian whatever the machine.
uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The compressor's signature line is not known, so any line of 62 printable characters ended
// by CR LF is taken; the header checks and the checksum decide.
bool bannerLooksRight(const uint8_t* banner) {
    for (int i = 0; i < BlockBannerBytes - 2; ++i)
        if (banner[i] < 0x20 || banner[i] > 0x7E) return false;
    return banner[BlockBannerBytes - 2] == '\r' && banner[BlockBannerBytes - 1] == '\n';
}

// Bytes from the current position to the end of the file, or -1.
int64_t bytesLeft(std::FILE* file) {
    const off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0) return -1;
    const off_t end = ftello(file);
    if (end < 0 || fseeko(file, here, SEEK_SET) != 0) return -1;
    return end - here;
}

// Every failure path of the header read returns through here with its reason.
BlockDecoder* fail(int& reasonOut, int reason) {
    reasonOut = reason;
    return nullptr;
}

}  // namespace

BlockDecoder* readCompressedHeader(std::FILE* file, int& reasonOut) {
    // 1. The fixed part.
    uint8_t fixed[BlockHeaderFixedBytes];
    if (!file || std::fread(fixed, 1, sizeof fixed, file) != sizeof fixed)
        return fail(reasonOut, DecoderReadError);
    if (!bannerLooksRight(fixed)) return fail(reasonOut, DecoderReadError);

    // 2. Header length, block size and the two fixed values.
    const uint32_t headerBytes = bigEndian32(fixed + 64);
    const int sizeBits = fixed[70];
    const uint32_t blocks = bigEndian32(fixed + 72);
    if (headerBytes < BlockMinimumHeaderBytes || sizeBits > BlockMaximumSizeBits)
        return fail(reasonOut, DecoderFileBroken);
    if (fixed[71] != BlockDistanceCount || bigEndian32(fixed + 76) != BlockHeaderMagic)
        return fail(reasonOut, DecoderFileBroken);

    // 3. The whole header and its checksum. A header longer than the file is a short read,
    // found before the allocation so that a wild length cannot claim gigabytes.
    const int64_t rest = bytesLeft(file);
    if (rest < 0) return fail(reasonOut, DecoderReadError);
    // The user reads "out of memory" for a header longer than the file.
    if (rest < int64_t{headerBytes} - BlockHeaderFixedBytes) return fail(reasonOut, DecoderOutOfMemory);
    std::unique_ptr<uint8_t[]> header(new (std::nothrow) uint8_t[headerBytes]);
    if (!header) return fail(reasonOut, DecoderOutOfMemory);
    std::memcpy(header.get(), fixed, sizeof fixed);
    const size_t restBytes = headerBytes - BlockHeaderFixedBytes;
    if (std::fread(header.get() + BlockHeaderFixedBytes, 1, restBytes, file) != restBytes)
        return fail(reasonOut, DecoderOutOfMemory);
    if (blockChecksum(header.get(), headerBytes - 4) != bigEndian32(header.get() + headerBytes - 4))
        return fail(reasonOut, DecoderFileBroken);

    // A table has at least one block; its length fields must fit in the header, and every block
    // takes at least a byte of the file (so a wild count cannot claim gigabytes either).
    const size_t streamBytes = headerBytes - BlockHeaderFixedBytes - 4;
    const int64_t dataBytes = rest - (int64_t{headerBytes} - BlockHeaderFixedBytes);
    if (blocks == 0 || (uint64_t{blocks} + 1 + BlockDistanceCount) * sizeBits > uint64_t{streamBytes} * 8 ||
        blocks > dataBytes)
        return fail(reasonOut, DecoderFileBroken);

    // 4. The decoder state.
    std::unique_ptr<BlockDecoder> decoder(new (std::nothrow) BlockDecoder);
    if (!decoder) return fail(reasonOut, DecoderOutOfMemory);
    decoder->starts.reset(new (std::nothrow) int64_t[uint64_t{blocks} + 1]);
    if (!decoder->starts) return fail(reasonOut, DecoderOutOfMemory);
    decoder->sizeBits = sizeBits;
    decoder->blocks = blocks;

    // 5. Block lengths, distances, then the block code from the next byte boundary.
    BitReader in(header.get() + BlockHeaderFixedBytes, streamBytes);
    const int64_t blockSize = int64_t{1} << sizeBits;
    int64_t offset = headerBytes;
    for (uint64_t i = 0; i <= blocks; ++i) {
        const uint32_t field = in.take(sizeBits);
        const int length = field == 0 ? static_cast<int>(blockSize) : static_cast<int>(field);
        if (i == blocks) {
            decoder->lastLength = length;
            break;
        }
        decoder->starts[i] = offset;
        offset += length;
        if (length > decoder->longestStored) decoder->longestStored = length;
    }
    decoder->starts[blocks] = offset;
    for (uint32_t& distance : decoder->distances) distance = in.take(sizeBits);
    in.alignToByte();
    uint8_t lengths[BlockSymbolCount];
    if (!readCodeLengths(in, BlockSymbolCount, lengths) || in.overran() || !decoder->code.build(lengths))
        return fail(reasonOut, DecoderFileBroken);

    // The blocks must all be there: a truncated file is broken now rather than at a cache miss.
    if (dataBytes < offset - headerBytes) return fail(reasonOut, DecoderFileBroken);
    return decoder.release();
}

void releaseDecoder(BlockDecoder* decoder) { delete decoder; }

int decoderBlockSize(const BlockDecoder* decoder) { return decoder ? 1 << decoder->sizeBits : 0; }

int64_t decodedLength(const BlockDecoder* decoder) {
    if (!decoder) return 0;
    return (decoder->blocks - 1) * (int64_t{1} << decoder->sizeBits) + decoder->lastLength;
}

size_t decoderBytes(const BlockDecoder* decoder) {
    return decoder ? sizeof(BlockDecoder) + sizeof(int64_t) * static_cast<size_t>(decoder->blocks + 1) : 0;
}

bool allocateDecodeWorkArea() {
    if (workArea) return true;
    workArea = new (std::nothrow) DecodeWorkArea;
    if (!workArea) return false;
    workArea->mark = WorkAreaMark;
    return true;
}

void releaseDecodeWorkArea() {
    if (workArea) workArea->mark = 0;
    delete workArea;
    workArea = nullptr;
}

namespace {

// Decodes `stored` bytes of input into `expected` bytes of output; false for a malformed block
// (a code that matches nothing, a copy from before the block's start or from distance 0, or a
// code running past the block's bytes).
bool decodeBlock(const BlockDecoder& decoder, const uint8_t* input, int stored, uint8_t* out, int expected) {
    BitReader in(input, static_cast<size_t>(stored));
    int written = 0;
    while (written < expected) {
        const int symbol = decoder.code.decode(in);
        if (symbol < BlockLiteralCount) {
            if (symbol < 0) return false;
            out[written++] = static_cast<uint8_t>(symbol);
            continue;
        }
        const int distanceSlot = (symbol - BlockLiteralCount) / BlockLengthSlots;
        const int lengthSlot = (symbol - BlockLiteralCount) % BlockLengthSlots;
        const int64_t length = copyLengthBase(lengthSlot) + in.take(copyExtraBits(lengthSlot));
        const uint32_t distance = decoder.distances[distanceSlot];
        if (distance == 0 || distance > static_cast<uint32_t>(written)) return false;
        // A copy running past the block's end is cut there.
        const int count = static_cast<int>(length < expected - written ? length : expected - written);
        // An overlapping copy repeats the last `distance` bytes. From 8 bytes back it goes in
        // whole words, each reading only bytes already written; inside the block the last word
        // may run past the copy, into bytes the next symbols write. Closer, byte by byte. Most
        // copies are short: a library call for each cost more than the copy.
        uint8_t* to = out + written;
        const uint8_t* from = to - distance;
        int done = 0;
        if (distance >= 8) {
            const int words = written + count + 8 <= expected ? count : count - 7;
            for (; done < words; done += 8) {
                uint64_t word;
                std::memcpy(&word, from + done, 8);
                std::memcpy(to + done, &word, 8);
            }
        }
        for (; done < count; ++done) to[done] = from[done];
        written += count;
    }
    return !in.overran();
}

}  // namespace

int readCompressedBlock(const BlockDecoder* decoder, std::FILE* file, int block, uint8_t* out) {
    // 1. A sound work area and a block of this file.
    if (!workArea || workArea->mark != WorkAreaMark) return 1;
    if (!decoder || !file || !out || block < 0 || block >= decoder->blocks) return 1;
    if (decoder->sizeBits > BlockTableSizeBits) return 1;  // larger than the cache's buffers

    // 2. Output and stored lengths.
    const int expected = block == decoder->blocks - 1 ? decoder->lastLength : 1 << decoder->sizeBits;
    const int64_t stored = decoder->starts[block + 1] - decoder->starts[block];
    if (stored <= 0 || stored > BlockTableSize) return 1;
    workArea->output = out;
    workArea->expected = expected;
    workArea->block = block;

    // 3. The stored bytes.
    if (readAt(file, decoder->starts[block], workArea->input, static_cast<size_t>(stored)) != stored)
        return 1;

    // 4. A block as long as its output is stored raw; 5. otherwise it is coded.
    if (stored == expected) {
        std::memcpy(out, workArea->input, static_cast<size_t>(stored));
        return 0;
    }
    return decodeBlock(*decoder, workArea->input, static_cast<int>(stored), out, expected) ? 0 : 1;
}
