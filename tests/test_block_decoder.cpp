// The block decoder on hand-built files: deep and one-symbol codes, the code-length
// description, and malformed blocks that must fail without writing or reading out of bounds.
#include <gtest/gtest.h>

#include <numeric>

#include "egtb/bit_writer.h"
#include "egtb/block_decoder.h"
#include "egtb/block_writer.h"
#include "egtb/canonical_code.h"
#include "egtb/code_lengths.h"
#include "support/compressed_table.h"

namespace {

// Distances 1..24.
struct Distances {
    uint32_t d[BlockDistanceCount];
    Distances() { std::iota(d, d + BlockDistanceCount, 1u); }
};

// A code of 512 symbols of 9 bits: every literal and the copies from the first 8 distances.
// The code of a symbol is then the symbol itself.
std::vector<uint8_t> nineBitCode() {
    std::vector<uint8_t> lengths(BlockSymbolCount, 0);
    std::fill(lengths.begin(), lengths.begin() + 512, 9);
    return lengths;
}

// A file of one block of `expected` bytes whose stored bytes are `block`.
std::vector<uint8_t> oneBlockFile(const std::vector<uint8_t>& codeLengths, const std::vector<uint8_t>& block,
                                  int expected, const Distances& distances = Distances()) {
    std::vector<uint8_t> file;
    writeBlockFileHeader({static_cast<int64_t>(block.size())}, expected, distances.d, codeLengths.data(),
                         file);
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

// Symbols of the nine-bit code, each with its extra bits.
struct Symbol {
    int symbol;
    uint32_t extra = 0;
    int extraBits = 0;
};
std::vector<uint8_t> nineBitBlock(const std::vector<Symbol>& symbols) {
    std::vector<uint8_t> bytes;
    BitWriter bits(bytes);
    for (const Symbol& s : symbols) {
        bits.put(static_cast<uint32_t>(s.symbol), 9);
        bits.put(s.extra, s.extraBits);
    }
    bits.alignToByte();
    return bytes;
}

}  // namespace

TEST(BlockDecoder, CodeShapes) {
    struct Case {
        std::vector<uint8_t> lengths;
        CodeShape shape;
    };
    const Case cases[] = {
        {{0, 0, 0}, CodeShape::Empty},    {{0, 1, 0}, CodeShape::Single},
        {{0, 2, 0}, CodeShape::Broken},   {{1, 1}, CodeShape::Complete},
        {{1, 2, 2}, CodeShape::Complete}, {{2, 2, 2}, CodeShape::Broken},  // incomplete
        {{1, 1, 1}, CodeShape::Broken},   {{1, 32}, CodeShape::Broken},    // over-full, too long
    };
    for (const Case& c : cases)
        EXPECT_EQ(codeShape(c.lengths.data(), static_cast<int>(c.lengths.size())), c.shape);
}

TEST(BlockDecoder, CodeLengthDescriptionsComeBack) {
    std::vector<std::vector<uint8_t>> cases;
    cases.push_back(std::vector<uint8_t>(1024, 0));       // empty code: one bit
    std::vector<uint8_t> runs(1024, 0);                   // runs of every kind of repeat count
    std::fill(runs.begin() + 3, runs.begin() + 5, 7);     // 2
    std::fill(runs.begin() + 10, runs.begin() + 43, 9);   // 33
    std::fill(runs.begin() + 50, runs.begin() + 84, 10);  // 34: first count with extra bits
    std::fill(runs.begin() + 100, runs.begin() + 900, 12);
    runs[950] = 31;
    runs[1023] = 1;
    cases.push_back(runs);
    std::vector<uint8_t> small(100);  // few lengths: plain numbers and zero runs
    for (int i = 0; i < 100; ++i)
        small[static_cast<size_t>(i)] = i % 7 == 0 ? static_cast<uint8_t>(i % 32) : 0;
    cases.push_back(small);
    for (const std::vector<uint8_t>& lengths : cases) {
        std::vector<uint8_t> bytes;
        BitWriter out(bytes);
        const int n = static_cast<int>(lengths.size());
        writeCodeLengths(out, n, lengths.data());
        out.alignToByte();
        BitReader in(bytes.data(), bytes.size());
        std::vector<uint8_t> back(lengths.size(), 99);
        EXPECT_TRUE(readCodeLengths(in, n, back.data()));
        EXPECT_FALSE(in.overran());
        EXPECT_EQ(back, lengths);
    }
}

TEST(BlockDecoder, BrokenCodeLengthDescriptions) {
    // 128 lengths: A holds only symbol 35 (repeat the length 3), B only symbol 31 (33
    // repeats), each read with no bit: 198 lengths are six repeats, 200 pass the end.
    const std::vector<std::pair<uint32_t, int>> repeats = {
        {0, 1}, {0, 1},  {1, 5},                                                     // not empty; width 1
        {0, 1}, {15, 4}, {0, 1}, {15, 4}, {0, 1}, {2, 4},  {1, 1},                   // A: 0..34 none, 35
        {0, 1}, {15, 4}, {0, 1}, {15, 4}, {0, 1}, {15, 4}, {0, 1}, {10, 4}, {1, 1},  // B: 31
        {0, 1}, {15, 4}, {0, 1}, {15, 4}};
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, int>> fields;  // (value, bits)
        int n;
        bool good;
    };
    const Case cases[] = {
        {"zero run past the end", {{0, 1}, {5, 5}, {3, 5}, {0, 5}, {15, 4}}, 10, false},
        {"length above 31", {{0, 1}, {6, 5}, {40, 6}}, 4, false},
        {"six repeats exactly", repeats, 198, true},
        {"repeat past the end", repeats, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes;
        BitWriter out(bytes);
        for (auto [value, bits] : c.fields) out.put(value, bits);
        out.alignToByte();
        BitReader in(bytes.data(), bytes.size());
        std::vector<uint8_t> lengths(static_cast<size_t>(c.n));
        EXPECT_EQ(readCodeLengths(in, c.n, lengths.data()), c.good);
        if (c.good) {
            EXPECT_EQ(lengths, std::vector<uint8_t>(static_cast<size_t>(c.n), 3));
        }
    }
}

TEST(BlockDecoder, DeepCodesAreWalkedBitByBit) {
    // Literal i has length i + 1 (i < 31), literal 31 length 31: codes on both sides of the
    // 13-bit first level, down to 31 bits.
    std::vector<uint8_t> lengths(BlockSymbolCount, 0);
    for (int i = 0; i < 31; ++i) lengths[static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
    lengths[31] = 31;
    std::vector<uint32_t> codes(BlockSymbolCount);
    assignCanonicalCodes(lengths.data(), BlockSymbolCount, codes.data());
    const std::vector<uint8_t> expected = {0, 31, 30, 12, 13, 14, 1, 29, 5, 31, 0};
    std::vector<uint8_t> block;
    BitWriter bits(block);
    for (uint8_t s : expected) bits.put(codes[s], lengths[s]);
    bits.alignToByte();
    const DecodedTable back =
        decodeCompressedBytes(oneBlockFile(lengths, block, static_cast<int>(expected.size())));
    EXPECT_EQ(back.reason, 0);
    EXPECT_EQ(back.failedBlock, -1);
    EXPECT_EQ(back.bytes, expected);
}

TEST(BlockDecoder, OneSymbolCodeReadsNoBits) {
    std::vector<uint8_t> lengths(BlockSymbolCount, 0);
    lengths['A'] = 1;
    const DecodedTable back = decodeCompressedBytes(oneBlockFile(lengths, {0xFF}, 10));
    EXPECT_EQ(back.failedBlock, -1);
    EXPECT_EQ(back.bytes, std::vector<uint8_t>(10, 'A'));
}

TEST(BlockDecoder, CopiesOverlapAndAreCutAtTheBlockEnd) {
    // 'x', 'y', then distance 2 (slot 1), a length slot with 3 extra bits: 2^4 + 5 + 14 = 35
    // bytes, cut to the 20 that remain.
    const int copy = blockCopySymbol(1, 18);
    const std::vector<uint8_t> block = nineBitBlock({{'x'}, {'y'}, {copy, 5, 4}});
    const DecodedTable back = decodeCompressedBytes(oneBlockFile(nineBitCode(), block, 22));
    EXPECT_EQ(back.failedBlock, -1);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 22; ++i) expected.push_back(i % 2 == 0 ? 'x' : 'y');
    EXPECT_EQ(back.bytes, expected);
}

TEST(BlockDecoder, MalformedBlocksFail) {
    Distances zeroDistance;
    zeroDistance.d[3] = 0;
    std::vector<uint8_t> empty(BlockSymbolCount, 0);
    const std::vector<uint8_t> code = nineBitCode();
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    const Case cases[] = {
        {"a copy before the block's start",
         oneBlockFile(code, nineBitBlock({{'a'}, {blockCopySymbol(2, 0)}}), 10)},
        {"a copy at the first byte", oneBlockFile(code, nineBitBlock({{blockCopySymbol(0, 3)}}), 10)},
        {"a copy from distance 0",
         oneBlockFile(code, nineBitBlock({{'a'}, {blockCopySymbol(3, 0)}}), 10, zeroDistance)},
        {"a code running past its bytes", oneBlockFile(code, nineBitBlock({{'a'}, {'b'}, {'c'}}), 8192)},
        {"extra bits running past its bytes",
         oneBlockFile(code, nineBitBlock({{'a'}, {blockCopySymbol(0, 31)}}), 4000)},
        {"a coded block with an empty code", oneBlockFile(empty, {1, 2, 3}, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedTable back = decodeCompressedBytes(c.file);
        EXPECT_EQ(back.reason, 0);
        EXPECT_EQ(back.failedBlock, 0);
    }
}

TEST(BlockDecoder, BlockReadsNeedTheWorkAreaAndAKnownBlock) {
    std::vector<uint8_t> table(8192 + 10, 3);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(compressTable(table.data(), table.size(), bytes, nullptr));
    std::FILE* file = fileWithBytes(bytes);
    ASSERT_NE(file, nullptr);
    int reason = 0;
    BlockDecoder* decoder = readCompressedHeader(file, reason);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoderBlockSize(decoder), 8192);
    EXPECT_EQ(decodedLength(decoder), 8202);
    EXPECT_GT(decoderBytes(decoder), 0u);
    uint8_t out[8192];
    releaseDecodeWorkArea();
    EXPECT_NE(readCompressedBlock(decoder, file, 0, out), 0);
    ASSERT_TRUE(allocateDecodeWorkArea());
    EXPECT_EQ(readCompressedBlock(decoder, file, 1, out), 0);
    EXPECT_EQ(out[9], 3);
    EXPECT_NE(readCompressedBlock(decoder, file, 2, out), 0);
    EXPECT_NE(readCompressedBlock(decoder, file, -1, out), 0);
    releaseDecoder(decoder);
    std::fclose(file);
}
