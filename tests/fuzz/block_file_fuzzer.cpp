// The compressed tablebase reader on arbitrary file contents: the header read, then every
// block the header announces decoded into a cache-sized buffer.
#include <cstdint>
#include <cstdio>

#include "egtb/block_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    static const bool workArea = allocateDecodeWorkArea();
    int reason = 0;
    if (BlockDecoder* decoder = readCompressedHeader(file, reason)) {
        const int64_t blockSize = decoderBlockSize(decoder);
        const int64_t blocks = (decodedLength(decoder) + blockSize - 1) / blockSize;
        static uint8_t out[8192];
        for (int64_t i = 0; workArea && i < blocks; ++i)
            readCompressedBlock(decoder, file, static_cast<int>(i), out);
        releaseDecoder(decoder);
    }
    std::fclose(file);
    return 0;
}
