/*
 * Puts bytes into a temporary file and decodes them block by block, as a reader of a compressed
 * table would. Decoding stops at the first bad block, and the bytes of the blocks before it stay
 * in the result.
 */
#include "support/compressed_table.h"

#include "egtb/block_decoder.h"

std::FILE* fileWithBytes(const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::tmpfile();
    if (!file) return nullptr;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    return file;
}

DecodedTable decodeCompressedBytes(const std::vector<uint8_t>& bytes) {
    DecodedTable result;
    std::FILE* file = fileWithBytes(bytes);
    if (!file) return result;
    BlockDecoder* decoder = readCompressedHeader(file, result.reason);
    if (decoder) {
        result.reason = 0;
        allocateDecodeWorkArea();
        const int64_t length = decodedLength(decoder);
        const int blockSize = decoderBlockSize(decoder);
        // Must hold a full decoded block, so blockSize may not exceed 8192.
        uint8_t block[8192];
        for (int64_t start = 0, i = 0; start < length; start += blockSize, ++i) {
            if (readCompressedBlock(decoder, file, static_cast<int>(i), block) != 0) {
                result.failedBlock = static_cast<int>(i);
                break;
            }
            // The last block may be partly used: with length 10000 and blocks of 4096, the third
            // starts at 8192 and gives 1808 bytes.
            const int64_t count = std::min<int64_t>(blockSize, length - start);
            result.bytes.insert(result.bytes.end(), block, block + count);
        }
        releaseDecoder(decoder);
    }
    std::fclose(file);
    return result;
}
