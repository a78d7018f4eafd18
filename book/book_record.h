// The entries of the two book files as bytes: the 8-byte key entry of the key file and the
// 40-byte statistics record, every field little-endian whatever the host. Whatever writes or
// reads a book goes through these, the builder and the tests included.
#pragma once

#include <cstdint>

#include "position/types.h"

// A key entry: low word then high word. A record: ten fields of 32 bits.
constexpr int BookKeyBytes = 8;
constexpr int BookRecordBytes = 40;

// Games that reached a position, seen from the side that made the move into it.
struct BookRecord {
    uint32_t keyLow = 0;
    uint32_t keyHigh = 0;
    uint32_t games = 0;
    uint32_t wins = 0;
    uint32_t losses = 0;
    uint32_t annotation = 0;  // 1 "!!", 2 "!", 4 "?", 8 "??", 16 "!?", 32 "?!"
    float moverRatingSum = 0;
    float opponentRatingSum = 0;
    uint32_t moverRatedGames = 0;
    uint32_t opponentRatedGames = 0;
};

inline HashKey bookRecordKey(const BookRecord& r) { return HashKey(r.keyHigh) << 32 | r.keyLow; }

void encodeBookKey(HashKey key, unsigned char bytes[BookKeyBytes]);
HashKey decodeBookKey(const unsigned char bytes[BookKeyBytes]);
void encodeBookRecord(const BookRecord& record, unsigned char bytes[BookRecordBytes]);
BookRecord decodeBookRecord(const unsigned char bytes[BookRecordBytes]);
