#include "egtb/canonical_code.h"

namespace {
// The longest code a header can describe.
constexpr int MaximumLength = 31;
}  // namespace

CodeShape codeShape(const uint8_t* lengths, int count) {
    // Kraft sum in units of 2^-31: a complete code sums to exactly 2^31.
    uint64_t kraft = 0;
    int used = 0, lastLength = 0;
    for (int s = 0; s < count; ++s) {
        if (lengths[s] == 0) continue;
        if (lengths[s] > MaximumLength) return CodeShape::Broken;
        kraft += uint64_t{1} << (MaximumLength - lengths[s]);
        ++used;
        lastLength = lengths[s];
    }
    if (used == 0) return CodeShape::Empty;
    if (used == 1) return lastLength == 1 ? CodeShape::Single : CodeShape::Broken;
    return kraft == (uint64_t{1} << MaximumLength) ? CodeShape::Complete : CodeShape::Broken;
}

// The first code of each length follows the last code of the length below, shifted left one bit.
void assignCanonicalCodes(const uint8_t* lengths, int count, uint32_t* codes) {
    uint32_t lengthCount[MaximumLength + 1] = {};
    for (int s = 0; s < count; ++s)
        if (lengths[s] <= MaximumLength) ++lengthCount[lengths[s]];
    lengthCount[0] = 0;
    uint32_t next[MaximumLength + 1] = {};
    uint32_t code = 0;
    for (int len = 1; len <= MaximumLength; ++len) {
        code = (code + lengthCount[len - 1]) << 1;
        next[len] = code;
    }
    for (int s = 0; s < count; ++s)
        if (lengths[s] != 0 && lengths[s] <= MaximumLength) codes[s] = next[lengths[s]]++;
}
