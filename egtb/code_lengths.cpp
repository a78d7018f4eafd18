#include "egtb/code_lengths.h"

#include <algorithm>

#include "egtb/bit_writer.h"
#include "egtb/canonical_code.h"
#include "egtb/limited_code.h"
#include "egtb/prefix_decoder.h"

namespace {

constexpr int SmallCodeLimit = 128;  // up to this many lengths are written as numbers
constexpr int SmallSymbols = 64;     // symbols of each of the codes A and B
constexpr int SmallCodeMaximumLength = 15;
constexpr int MaximumLength = 31;

// The plain form: a 5-bit field width, then each length in that width; a zero length is
// followed by a 4-bit count of further zeros (0..15), so long gaps stay cheap.
bool readSmallLengths(BitReader& in, int n, uint8_t* lengths) {
    const int width = static_cast<int>(in.take(5));
    for (int i = 0; i < n;) {
        const uint32_t length = in.take(width);
        if (length > MaximumLength) return false;
        lengths[i++] = static_cast<uint8_t>(length);
        if (length != 0) continue;
        const int zeros = static_cast<int>(in.take(4));
        if (zeros > n - i) return false;
        std::fill(lengths + i, lengths + i + zeros, 0);
        i += zeros;
    }
    return true;
}

// Bits that write `value`.
int bitWidth(uint32_t value) { return value == 0 ? 0 : 32 - __builtin_clz(value); }

// The plain form behind its flag bit: 1 alone when every length is zero, else 0 then the lengths.
void writeSmallLengths(BitWriter& out, int n, const uint8_t* lengths) {
    const int longest = *std::max_element(lengths, lengths + n);
    if (longest == 0) {
        out.put(1, 1);
        return;
    }
    out.put(0, 1);
    const int width = bitWidth(static_cast<uint32_t>(longest));
    out.put(static_cast<uint32_t>(width), 5);
    for (int i = 0; i < n;) {
        out.put(lengths[i], width);
        if (lengths[i++] != 0) continue;
        int zeros = 0;
        while (zeros < 15 && i + zeros < n && lengths[i + zeros] == 0) ++zeros;
        out.put(static_cast<uint32_t>(zeros), 4);
        i += zeros;
    }
}

// One written symbol of code A, with its repeat count in code B when it repeats.
struct LengthToken {
    int a;
    int b = -1;
    uint32_t extra = 0;
    int extraBits = 0;
};

// A code ready for writing: a lone symbol is written with no bit at all.
struct WritingCode {
    uint8_t lengths[SmallSymbols];
    uint32_t codes[SmallSymbols];
    bool single;
    explicit WritingCode(const uint64_t* counts) {
        limitedCodeLengths(counts, SmallSymbols, SmallCodeMaximumLength, lengths);
        assignCanonicalCodes(lengths, SmallSymbols, codes);
        single = codeShape(lengths, SmallSymbols) == CodeShape::Single;
    }
    void put(BitWriter& out, int symbol) const { out.put(codes[symbol], single ? 0 : lengths[symbol]); }
};

}  // namespace

bool readCodeLengths(BitReader& in, int n, uint8_t* lengths) {
    // 1. Everything zero.
    if (in.take(1) == 1) {
        std::fill(lengths, lengths + n, 0);
        return true;
    }
    // 2. Few lengths: plain numbers.
    if (n <= SmallCodeLimit) return readSmallLengths(in, n, lengths);
    // 3. Many: the codes A and B first, then A-symbols until all n are known.
    uint8_t small[SmallCodeLimit];
    if (!readCodeLengths(in, SmallCodeLimit, small)) return false;
    PrefixDecoder<8, SmallSymbols> lengthCode, repeatCode;
    if (!lengthCode.build(small) || !repeatCode.build(small + SmallSymbols)) return false;
    for (int i = 0; i < n;) {
        const int a = lengthCode.decode(in);
        if (a < 0) return false;
        // A-symbols 0..31 are one length; 32 + L repeats length L a count given by a B-symbol.
        if (a < 32) {
            lengths[i++] = static_cast<uint8_t>(a);
            continue;
        }
        const int b = repeatCode.decode(in);
        if (b < 0) return false;
        // B-symbols 0..31 repeat 2..33 times; from 32 on, 33 + 2^(b-32) + the b-32 extra bits after it.
        const int64_t repeats = b < 32 ? b + 2 : (int64_t{1} << (b - 32)) + in.take(b - 32) + 33;
        // 4. A repetition past the last length.
        if (repeats > n - i) return false;
        std::fill(lengths + i, lengths + i + repeats, static_cast<uint8_t>(a - 32));
        i += static_cast<int>(repeats);
    }
    return true;
}

void writeCodeLengths(BitWriter& out, int n, const uint8_t* lengths) {
    if (n <= SmallCodeLimit || *std::max_element(lengths, lengths + n) == 0) {
        writeSmallLengths(out, n, lengths);
        return;
    }
    out.put(0, 1);
    // Runs of three or more equal lengths are one repeated symbol.
    std::vector<LengthToken> tokens;
    uint64_t aCounts[SmallSymbols] = {}, bCounts[SmallSymbols] = {};
    for (int i = 0; i < n;) {
        int run = 1;
        while (i + run < n && lengths[i + run] == lengths[i]) ++run;
        LengthToken token{lengths[i]};
        if (run >= 3) {
            token.a = 32 + lengths[i];
            if (run <= 33) {
                token.b = run - 2;
            } else {
                token.extraBits = bitWidth(static_cast<uint32_t>(run - 33)) - 1;
                token.b = 32 + token.extraBits;
                token.extra = static_cast<uint32_t>(run - 33) - (1u << token.extraBits);
            }
            ++bCounts[token.b];
            i += run;
        } else {
            i += 1;
        }
        ++aCounts[token.a];
        tokens.push_back(token);
    }
    const WritingCode lengthCode(aCounts), repeatCode(bCounts);
    uint8_t small[SmallCodeLimit];
    std::copy(lengthCode.lengths, lengthCode.lengths + SmallSymbols, small);
    std::copy(repeatCode.lengths, repeatCode.lengths + SmallSymbols, small + SmallSymbols);
    writeCodeLengths(out, SmallCodeLimit, small);
    for (const LengthToken& token : tokens) {
        lengthCode.put(out, token.a);
        if (token.b < 0) continue;
        repeatCode.put(out, token.b);
        out.put(token.extra, token.extraBits);
    }
}
