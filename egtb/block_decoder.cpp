#include "egtb/block_decoder.h"

// The block decoder is not built yet: every compressed file reads as broken.
BlockDecoder* readCompressedHeader(std::FILE*, int& reasonOut) {
    reasonOut = DecoderFileBroken;
    return nullptr;
}
void releaseDecoder(BlockDecoder*) {}
int decoderBlockSize(const BlockDecoder*) { return 0; }
int64_t decodedLength(const BlockDecoder*) { return 0; }
size_t decoderBytes(const BlockDecoder*) { return 0; }
bool allocateDecodeWorkArea() { return false; }
void releaseDecodeWorkArea() {}
int readCompressedBlock(const BlockDecoder*, std::FILE*, int, uint8_t*) { return 1; }
