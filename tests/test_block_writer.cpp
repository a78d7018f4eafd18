// The block writer against the block decoder: tables of several kinds and sizes come back
// byte for byte, and damaged headers are refused for the right reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "egtb/block_checksum.h"
#include "egtb/block_decoder.h"
#include "egtb/block_writer.h"
#include "support/compressed_table.h"

namespace {

// A table laid out like a three-man tablebase: one byte per (square, square, square), values
// that change slowly with the men's squares and a fixed byte where two men share a square.
std::vector<uint8_t> boardLikeTable(size_t size) {
    std::vector<uint8_t> table(size);
    for (size_t i = 0; i < size; ++i) {
        const int a = static_cast<int>(i / 4096 % 64), b = static_cast<int>(i / 64 % 64),
                  c = static_cast<int>(i % 64);
        if (a == b || b == c || a == c) {
            table[i] = 0x80;
            continue;
        }
        const int fileGap = std::abs(a % 8 - c % 8), rankGap = std::abs(b / 8 - c / 8);
        table[i] = static_cast<uint8_t>(fileGap + rankGap < 3 ? 0 : 120 - fileGap - rankGap - (a / 8));
    }
    return table;
}

std::vector<uint8_t> randomTable(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> table(size);
    for (uint8_t& byte : table) byte = static_cast<uint8_t>(random());
    return table;
}

struct RoundTrip {
    std::vector<uint8_t> file;
    CompressionSummary summary;
};

RoundTrip roundTrip(const std::vector<uint8_t>& table) {
    RoundTrip trip;
    EXPECT_TRUE(compressTable(table.data(), table.size(), trip.file, &trip.summary));
    const DecodedTable back = decodeCompressedBytes(trip.file);
    EXPECT_EQ(back.reason, 0);
    EXPECT_EQ(back.failedBlock, -1);
    EXPECT_TRUE(back.bytes == table) << "table of " << table.size() << " bytes differs after decoding";
    return trip;
}

}  // namespace

TEST(BlockWriter, TablesOfEverySizeComeBackExactly) {
    struct Case {
        const char* kind;
        size_t size;
        int64_t blocks;
    };
    const Case cases[] = {
        {"board", 1, 1},
        {"board", 100, 1},
        {"board", 8191, 1},
        {"board", 8192, 1},
        {"board", 8193, 2},
        {"board", 3 * 8192, 3},
        {"board", 5 * 8192 + 1234, 6},
        {"random", 100, 1},
        {"random", 2 * 8192, 2},
        {"random", 2 * 8192 + 7, 3},
        {"zeros", 8192, 1},
        {"zeros", 4 * 8192 + 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.size));
        std::vector<uint8_t> table = std::string(c.kind) == "board"    ? boardLikeTable(c.size)
                                     : std::string(c.kind) == "random" ? randomTable(c.size, 7)
                                                                       : std::vector<uint8_t>(c.size, 0);
        const RoundTrip trip = roundTrip(table);
        EXPECT_EQ(trip.summary.blocks, c.blocks);
    }
}

TEST(BlockWriter, StoresRawOnlyTheBlocksThatCodingDoesNotShrink) {
    // Random blocks between structured ones: both kinds in one file, the last one short.
    std::vector<uint8_t> table = boardLikeTable(6 * 8192 + 500);
    const std::vector<uint8_t> noise = randomTable(8192, 3);
    std::copy(noise.begin(), noise.end(), table.begin() + 1 * 8192);
    std::copy(noise.begin(), noise.end(), table.begin() + 4 * 8192);
    const RoundTrip trip = roundTrip(table);
    EXPECT_EQ(trip.summary.rawBlocks, 2);

    // Incompressible throughout: every block raw, header and blocks only.
    const std::vector<uint8_t> random = randomTable(3 * 8192 + 11, 5);
    const RoundTrip allRaw = roundTrip(random);
    EXPECT_EQ(allRaw.summary.rawBlocks, 4);
    EXPECT_EQ(allRaw.file.size(), random.size() + static_cast<size_t>(allRaw.summary.headerBytes));
}

TEST(BlockWriter, LongRunsAndShortPeriodsBecomeLongOverlappingCopies) {
    // A byte repeated over a whole block, and a period of three: copies far longer than their
    // distance, of lengths that need extra bits, cut at the block's end.
    std::vector<uint8_t> table(3 * 8192 + 4000);
    for (size_t i = 0; i < table.size(); ++i) table[i] = i < 8192 ? 7 : static_cast<uint8_t>("abc"[i % 3]);
    const RoundTrip trip = roundTrip(table);
    EXPECT_EQ(trip.summary.rawBlocks, 0);
    EXPECT_LT(trip.file.size(), static_cast<size_t>(trip.summary.headerBytes) + 4 * 8);
}

TEST(BlockWriter, CompressesBoardLikeTables) {
    const std::vector<uint8_t> table = boardLikeTable(10 * 64 * 64);
    const RoundTrip trip = roundTrip(table);
    EXPECT_LT(trip.file.size() * 8, table.size());
    // The board strides are among the distances chosen.
    const uint32_t* d = trip.summary.distances;
    EXPECT_NE(std::find(d, d + BlockDistanceCount, 64u), d + BlockDistanceCount);
}

TEST(BlockWriter, DamagedHeadersAreRefused) {
    const std::vector<uint8_t> good = roundTrip(boardLikeTable(2 * 8192 + 99)).file;
    struct Damage {
        const char* what;
        size_t offset;
        uint8_t value;
        int reason;
    };
    const Damage damages[] = {
        {"distance count at 71", 71, 23, DecoderFileBroken},
        {"magic at 76", 76, 0x01, DecoderFileBroken},
        {"magic at 79", 79, 0xF4, DecoderFileBroken},
        {"a block length under the checksum", 81, 0x55, DecoderFileBroken},
        {"the checksum itself", 0, 0, DecoderFileBroken},  // offset filled in below
        {"block size above 16 bits", 70, 17, DecoderFileBroken},
        {"header length below 84", 67, 83, DecoderFileBroken},
        {"banner not printable", 5, 0x07, DecoderReadError},
        {"banner without CR LF", 62, ' ', DecoderReadError},
    };
    const uint32_t headerBytes =
        uint32_t{good[64]} << 24 | uint32_t{good[65]} << 16 | uint32_t{good[66]} << 8 | good[67];
    for (Damage damage : damages) {
        SCOPED_TRACE(damage.what);
        std::vector<uint8_t> file = good;
        if (damage.offset == 0) {
            damage.offset = headerBytes - 1;
            damage.value = static_cast<uint8_t>(file[damage.offset] ^ 1);
        }
        if (damage.offset == 67) file[64] = file[65] = file[66] = 0;
        file[damage.offset] = damage.value;
        EXPECT_EQ(decodeCompressedBytes(file).reason, damage.reason);
    }

    // Sound checksums over wrong block counts: none; four thousand million one-bit blocks (to be
    // refused before anything is allocated for them); more than the header has fields for.
    struct Count {
        uint8_t sizeBits;
        uint32_t blocks;
    };
    for (const Count& count : {Count{13, 0}, Count{0, 0xFFFFFFFFu}, Count{13, 1000}}) {
        SCOPED_TRACE(count.blocks);
        std::vector<uint8_t> file = good;
        file[70] = count.sizeBits;
        for (int i = 0; i < 4; ++i) file[72 + i] = static_cast<uint8_t>(count.blocks >> (24 - 8 * i));
        const uint32_t sum = blockChecksum(file.data(), headerBytes - 4);
        for (int i = 0; i < 4; ++i) file[headerBytes - 4 + i] = static_cast<uint8_t>(sum >> (24 - 8 * i));
        EXPECT_EQ(decodeCompressedBytes(file).reason, DecoderFileBroken);
    }

    // Short files: no fixed part; a header longer than the file; blocks missing at the end.
    const std::vector<uint8_t> fixedPartOnly(good.begin(), good.begin() + 79);
    EXPECT_EQ(decodeCompressedBytes(fixedPartOnly).reason, DecoderReadError);
    const std::vector<uint8_t> cutHeader(good.begin(), good.begin() + headerBytes - 1);
    EXPECT_EQ(decodeCompressedBytes(cutHeader).reason, DecoderOutOfMemory);
    const std::vector<uint8_t> cutBlocks(good.begin(), good.end() - 1);
    EXPECT_EQ(decodeCompressedBytes(cutBlocks).reason, DecoderFileBroken);
}
