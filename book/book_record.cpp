#include "book/book_record.h"

#include <cstring>

namespace {

// Little-endian, so that a book is the same file on every host.
uint32_t load32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void store32(unsigned char* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// A rating sum travels as the bits of an IEEE single.
float loadFloat(const unsigned char* p) {
    const uint32_t bits = load32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void storeFloat(unsigned char* p, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    store32(p, bits);
}

}  // namespace

void encodeBookKey(HashKey key, unsigned char bytes[BookKeyBytes]) {
    store32(bytes, uint32_t(key));
    store32(bytes + 4, uint32_t(key >> 32));
}

HashKey decodeBookKey(const unsigned char bytes[BookKeyBytes]) {
    return HashKey(load32(bytes + 4)) << 32 | load32(bytes);
}

// Byte offsets: key 0 (low) and 4 (high), games 8, wins 12, losses 16, annotation 20, rating
// sums 24 (mover) and 28 (opponent), rated games 32 (mover) and 36 (opponent).
void encodeBookRecord(const BookRecord& r, unsigned char bytes[BookRecordBytes]) {
    store32(bytes + 0, r.keyLow);
    store32(bytes + 4, r.keyHigh);
    store32(bytes + 8, r.games);
    store32(bytes + 12, r.wins);
    store32(bytes + 16, r.losses);
    store32(bytes + 20, r.annotation);
    storeFloat(bytes + 24, r.moverRatingSum);
    storeFloat(bytes + 28, r.opponentRatingSum);
    store32(bytes + 32, r.moverRatedGames);
    store32(bytes + 36, r.opponentRatedGames);
}

BookRecord decodeBookRecord(const unsigned char bytes[BookRecordBytes]) {
    BookRecord r;
    r.keyLow = load32(bytes + 0);
    r.keyHigh = load32(bytes + 4);
    r.games = load32(bytes + 8);
    r.wins = load32(bytes + 12);
    r.losses = load32(bytes + 16);
    r.annotation = load32(bytes + 20);
    r.moverRatingSum = loadFloat(bytes + 24);
    r.opponentRatingSum = loadFloat(bytes + 28);
    r.moverRatedGames = load32(bytes + 32);
    r.opponentRatedGames = load32(bytes + 36);
    return r;
}
