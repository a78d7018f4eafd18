#include "egtb/block_checksum.h"

namespace {

struct ChecksumTable {
    uint32_t entry[256];
    ChecksumTable() {
        // The compressor shifts in the polynomial on even values, not odd ones as the usual
        // cyclic check does; files carry this variant, so it is kept.
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t x = n;
            for (int bit = 0; bit < 8; ++bit) x = (x & 1) == 0 ? (x >> 1) ^ 0xEDB88320u : x >> 1;
            entry[n] = x;
        }
    }
};

}  // namespace

uint32_t blockChecksum(const uint8_t* bytes, size_t count) {
    static const ChecksumTable table;  // built at the first header read
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum = table.entry[(sum ^ bytes[i]) & 255] ^ (sum >> 8);
    return sum;
}
