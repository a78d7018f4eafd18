#include "egtb/block_writer.h"

#include <algorithm>
#include <cstring>

#include "egtb/bit_writer.h"
#include "egtb/block_checksum.h"
#include "egtb/canonical_code.h"
#include "egtb/code_lengths.h"
#include "egtb/limited_code.h"

// Exactly 62 printable characters then CR LF: the reader checks that shape only.
const char BlockWriterBanner[BlockBannerBytes + 1] =
    "Torvik endgame table, blocks of 8192 bytes, canonical code    \r\n";
static_assert(sizeof(BlockWriterBanner) == BlockBannerBytes + 1);

namespace {

// Costs are in sixteenths of a bit.
constexpr uint32_t BitCost = 16;
constexpr int ParsePasses = 3;  // the last pass's parse is the one written

// One coded step of a block: a literal or copy symbol and the value of its extra bits.
struct Token {
    uint16_t symbol;
    uint16_t extra;  // copies inside one block never need more than 13 extra bits
};

struct SymbolCosts {
    uint32_t of[BlockSymbolCount];
};

// Costs before any code exists: a literal about a byte, a copy somewhat more.
SymbolCosts firstGuessCosts() {
    SymbolCosts costs;
    for (int s = 0; s < BlockSymbolCount; ++s) costs.of[s] = (s < BlockLiteralCount ? 9 : 11) * BitCost;
    return costs;
}

// Costs from a code: its lengths, and a dear price for symbols it leaves out.
SymbolCosts costsOfCode(const uint8_t* lengths) {
    SymbolCosts costs;
    for (int s = 0; s < BlockSymbolCount; ++s) costs.of[s] = (lengths[s] != 0 ? lengths[s] : 20) * BitCost;
    return costs;
}

// The cheapest sequence of literals and copies for one block under the given costs.
class BlockParser {
   public:
    explicit BlockParser(const uint32_t* distances) : distances_(distances) {}

    // Shortest path over the block's byte positions: cost_[i] is the cheapest coding of the first
    // i bytes, step_[i] the token that ends it there; the tokens are read back from the end.
    void parse(const uint8_t* data, int size, const SymbolCosts& costs, std::vector<Token>& tokens) {
        // Match lengths at every distance, found from the block's end backwards.
        for (int d = 0; d < BlockDistanceCount; ++d) {
            uint16_t* run = runs_[d];
            run[size] = 0;
            const int distance = static_cast<int>(distances_[d]);
            for (int i = size - 1; i >= 0; --i)
                run[i] = i >= distance && data[i] == data[i - distance]
                             ? static_cast<uint16_t>(run[i + 1] + 1)
                             : 0;
        }
        cost_[0] = 0;
        for (int i = 1; i <= size; ++i) cost_[i] = UINT32_MAX;
        for (int i = 0; i < size; ++i) {
            const uint32_t here = cost_[i];
            relax(i, 1, here + costs.of[data[i]], data[i], 0);
            for (int d = 0; d < BlockDistanceCount; ++d) {
                const int longest = runs_[d][i];
                if (longest == 0) continue;
                // Every short length, then the longest length of each slot with extra bits.
                const int shortest = std::min(longest, 15);
                for (int length = 1; length <= shortest; ++length) {
                    const int symbol = blockCopySymbol(d, length - 1);
                    relax(i, length, here + costs.of[symbol], symbol, 0);
                }
                for (int slot = BlockShortLengthSlots; slot < BlockLengthSlots; ++slot) {
                    const int64_t base = copyLengthBase(slot);
                    if (base > longest) break;
                    const int length = static_cast<int>(
                        std::min<int64_t>(base + (int64_t{1} << copyExtraBits(slot)) - 1, longest));
                    const int symbol = blockCopySymbol(d, slot);
                    relax(i, length, here + costs.of[symbol] + copyExtraBits(slot) * BitCost, symbol,
                          static_cast<uint16_t>(length - base));
                }
            }
        }
        tokens.clear();
        for (int i = size; i > 0; i -= stepLength_[i]) tokens.push_back(step_[i]);
        std::reverse(tokens.begin(), tokens.end());
    }

   private:
    // Keeps the step from `from` covering `length` bytes when it reaches `to` more cheaply.
    void relax(int from, int length, uint32_t cost, int symbol, uint16_t extra) {
        const int to = from + length;
        if (cost < cost_[to]) {
            cost_[to] = cost;
            step_[to] = {static_cast<uint16_t>(symbol), extra};
            stepLength_[to] = static_cast<uint16_t>(length);
        }
    }

    const uint32_t* distances_;
    uint16_t runs_[BlockDistanceCount][BlockTableSize + 1];
    uint32_t cost_[BlockTableSize + 1];
    Token step_[BlockTableSize + 1];
    uint16_t stepLength_[BlockTableSize + 1];
};

struct BlockCode {
    uint8_t lengths[BlockSymbolCount];
    uint32_t codes[BlockSymbolCount];
    bool single;
};

// The file's one code from symbol counts, within the 31-bit limit of the format.
BlockCode buildCode(const uint64_t* counts) {
    BlockCode code;
    limitedCodeLengths(counts, BlockSymbolCount, BlockMaximumCodeLength, code.lengths);
    assignCanonicalCodes(code.lengths, BlockSymbolCount, code.codes);
    code.single = codeShape(code.lengths, BlockSymbolCount) == CodeShape::Single;
    return code;
}

int symbolExtraBits(int symbol) {
    return symbol < BlockLiteralCount ? 0 : copyExtraBits((symbol - BlockLiteralCount) % BlockLengthSlots);
}

// Bytes of a coded block: at least one, since a stored length of 0 means a whole block.
int64_t codedBytes(const std::vector<Token>& tokens, const BlockCode& code) {
    if (code.single) return 1;
    int64_t bits = 0;
    for (const Token& t : tokens) bits += code.lengths[t.symbol] + symbolExtraBits(t.symbol);
    return std::max<int64_t>(1, (bits + 7) / 8);
}

void countSymbols(const std::vector<Token>& tokens, uint64_t* counts) {
    for (const Token& t : tokens) ++counts[t.symbol];
}

// Header integers are big-endian, as the reader takes them.
void putBigEndian32(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

// Positions in a sample of the table where a run of at least MinimumRun equal bytes at some
// distance passes; the distances are then picked one by one for the most positions not yet
// covered, since tablebase rows repeat at board strides that differ from table to table.
constexpr int MinimumRun = 3;
constexpr int SampleBlocks = 32;

// Every distance up to 128, then ever sparser ones up to the block size: the short ones catch
// runs of equal values, the long ones rows of the table that repeat.
std::vector<uint32_t> candidateDistances() {
    std::vector<uint32_t> candidates;
    for (uint32_t d = 1; d <= 128; ++d) candidates.push_back(d);
    for (uint32_t d = 132; d <= 512; d += 4) candidates.push_back(d);
    for (uint32_t d = 520; d <= 2048; d += 8) candidates.push_back(d);
    for (uint32_t d = 2112; d < BlockTableSize; d += 64) candidates.push_back(d);
    return candidates;
}

}  // namespace

void chooseCopyDistances(const uint8_t* table, size_t size, uint32_t* distances) {
    const int64_t blocks = (static_cast<int64_t>(size) + BlockTableSize - 1) / BlockTableSize;
    const int64_t sampled = std::min<int64_t>(blocks, SampleBlocks);
    const std::vector<uint32_t> candidates = candidateDistances();
    const size_t sampleBits = static_cast<size_t>(sampled) * BlockTableSize;
    const size_t words = (sampleBits + 63) / 64;
    std::vector<std::vector<uint64_t>> cover(candidates.size(), std::vector<uint64_t>(words, 0));
    for (int64_t k = 0; k < sampled; ++k) {
        // The sample blocks are spread evenly over the table.
        const int64_t block = k * blocks / sampled;
        const uint8_t* data = table + block * BlockTableSize;
        const int length = static_cast<int>(
            std::min<int64_t>(BlockTableSize, static_cast<int64_t>(size) - block * BlockTableSize));
        for (size_t c = 0; c < candidates.size(); ++c) {
            const int d = static_cast<int>(candidates[c]);
            for (int i = d; i < length;) {
                if (data[i] != data[i - d]) {
                    ++i;
                    continue;
                }
                int end = i;
                while (end < length && data[end] == data[end - d]) ++end;
                if (end - i >= MinimumRun)
                    for (int j = i; j < end; ++j) {
                        const size_t bit = static_cast<size_t>(k) * BlockTableSize + static_cast<size_t>(j);
                        cover[c][bit / 64] |= uint64_t{1} << (bit % 64);
                    }
                i = end;
            }
        }
    }
    std::vector<uint64_t> covered(words, 0);
    std::vector<bool> taken(candidates.size(), false);
    int chosen = 0;
    for (; chosen < BlockDistanceCount; ++chosen) {
        size_t best = 0;
        int64_t bestGain = 0;
        for (size_t c = 0; c < candidates.size(); ++c) {
            if (taken[c]) continue;
            int64_t gain = 0;
            for (size_t w = 0; w < words; ++w) gain += __builtin_popcountll(cover[c][w] & ~covered[w]);
            if (gain > bestGain) bestGain = gain, best = c;
        }
        if (bestGain == 0) break;
        taken[best] = true;
        distances[chosen] = candidates[best];
        for (size_t w = 0; w < words; ++w) covered[w] |= cover[best][w];
    }
    // Too little repetition to tell: the short distances and the board strides.
    static const uint32_t fallback[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,   10,  12,   16,
                                        24, 32, 48, 56, 60, 62, 63, 64, 128, 512, 1024, 4096};
    for (uint32_t d : fallback) {
        if (chosen == BlockDistanceCount) break;
        if (std::find(distances, distances + chosen, d) == distances + chosen) distances[chosen++] = d;
    }
    std::sort(distances, distances + BlockDistanceCount);
}

void writeBlockFileHeader(const std::vector<int64_t>& storedLengths, int lastLength,
                          const uint32_t* distances, const uint8_t* codeLengths, std::vector<uint8_t>& out) {
    // Fixed part, block lengths (a whole block written as 0), distances, the code's lengths
    // from the next byte boundary, then the checksum of all of it.
    out.assign(BlockHeaderFixedBytes, 0);
    std::memcpy(&out[0], BlockWriterBanner, BlockBannerBytes);
    out[70] = BlockTableSizeBits;
    out[71] = BlockDistanceCount;
    putBigEndian32(&out[72], static_cast<uint32_t>(storedLengths.size()));
    putBigEndian32(&out[76], BlockHeaderMagic);
    BitWriter header(out);
    for (int64_t length : storedLengths)
        header.put(static_cast<uint32_t>(length % BlockTableSize), BlockTableSizeBits);
    header.put(static_cast<uint32_t>(lastLength % BlockTableSize), BlockTableSizeBits);
    for (int d = 0; d < BlockDistanceCount; ++d) header.put(distances[d], BlockTableSizeBits);
    header.alignToByte();
    writeCodeLengths(header, BlockSymbolCount, codeLengths);
    header.alignToByte();
    const uint32_t headerBytes = static_cast<uint32_t>(out.size() + 4);
    putBigEndian32(&out[64], headerBytes);
    out.resize(headerBytes);
    putBigEndian32(&out[headerBytes - 4], blockChecksum(out.data(), headerBytes - 4));
}

bool compressTable(const uint8_t* table, size_t size, std::vector<uint8_t>& out,
                   CompressionSummary* summary) {
    const int64_t blocks = (static_cast<int64_t>(size) + BlockTableSize - 1) / BlockTableSize;
    if (size == 0 || blocks > INT64_C(0xFFFFFFFF)) return false;
    const int lastLength = static_cast<int>(static_cast<int64_t>(size) - (blocks - 1) * BlockTableSize);
    auto blockData = [&](int64_t i) { return table + i * BlockTableSize; };
    auto blockLength = [&](int64_t i) { return i == blocks - 1 ? lastLength : BlockTableSize; };

    uint32_t distances[BlockDistanceCount];
    chooseCopyDistances(table, size, distances);

    // 1. Parse every block, each pass pricing symbols with the code of the pass before.
    std::vector<BlockParser> parserSpace;  // large: kept off the stack
    parserSpace.emplace_back(distances);
    BlockParser& parser = parserSpace.front();
    std::vector<std::vector<Token>> tokens(static_cast<size_t>(blocks));
    SymbolCosts costs = firstGuessCosts();
    std::vector<uint64_t> counts(BlockSymbolCount);
    BlockCode code;
    // Only the last pass keeps its tokens; the earlier ones serve to price the symbols.
    for (int pass = 0; pass < ParsePasses; ++pass) {
        std::fill(counts.begin(), counts.end(), 0);
        std::vector<Token> scratch;
        for (int64_t i = 0; i < blocks; ++i) {
            std::vector<Token>& t = pass == ParsePasses - 1 ? tokens[static_cast<size_t>(i)] : scratch;
            parser.parse(blockData(i), blockLength(i), costs, t);
            countSymbols(t, counts.data());
        }
        code = buildCode(counts.data());
        costs = costsOfCode(code.lengths);
    }

    // 2. Blocks that do not shrink are stored raw; the code is then rebuilt from the coded
    // blocks alone, which may leave more blocks better raw.
    std::vector<bool> raw(static_cast<size_t>(blocks), false);
    for (bool changed = true; changed;) {
        changed = false;
        for (int64_t i = 0; i < blocks; ++i)
            if (!raw[static_cast<size_t>(i)] &&
                codedBytes(tokens[static_cast<size_t>(i)], code) >= blockLength(i))
                raw[static_cast<size_t>(i)] = changed = true;
        if (!changed) break;
        std::fill(counts.begin(), counts.end(), 0);
        for (int64_t i = 0; i < blocks; ++i)
            if (!raw[static_cast<size_t>(i)]) countSymbols(tokens[static_cast<size_t>(i)], counts.data());
        code = buildCode(counts.data());
    }

    // 3. The header.
    std::vector<int64_t> stored(static_cast<size_t>(blocks));
    for (int64_t i = 0; i < blocks; ++i)
        stored[static_cast<size_t>(i)] =
            raw[static_cast<size_t>(i)] ? blockLength(i) : codedBytes(tokens[static_cast<size_t>(i)], code);
    writeBlockFileHeader(stored, lastLength, distances, code.lengths, out);
    const int64_t headerBytes = static_cast<int64_t>(out.size());

    // 4. The blocks.
    for (int64_t i = 0; i < blocks; ++i) {
        if (raw[static_cast<size_t>(i)]) {
            const size_t at = out.size();
            out.resize(at + static_cast<size_t>(blockLength(i)));
            std::memcpy(&out[at], blockData(i), static_cast<size_t>(blockLength(i)));
            continue;
        }
        const size_t start = out.size();
        BitWriter bits(out);
        for (const Token& t : tokens[static_cast<size_t>(i)]) {
            bits.put(code.codes[t.symbol], code.single ? 0 : code.lengths[t.symbol]);
            bits.put(t.extra, symbolExtraBits(t.symbol));
        }
        bits.alignToByte();
        out.resize(start + static_cast<size_t>(stored[static_cast<size_t>(i)]),
                   0);  // a block of no bits takes one byte
    }
    if (summary) {
        summary->blocks = blocks;
        summary->rawBlocks = std::count(raw.begin(), raw.end(), true);
        summary->headerBytes = headerBytes;
        std::copy(distances, distances + BlockDistanceCount, summary->distances);
    }
    return true;
}
