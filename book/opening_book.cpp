#include "book/opening_book.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file_map.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/signatures.h"

namespace {

// The start position with White to move and every castling right: always a book position,
// whatever the key file holds.
constexpr HashKey InitialBookKey = 0x521D63F0B9DBC7F0ull;

std::string keyPath_;
std::string statisticsPath_;
MappedFile keyFile_;
bool mapped_ = false;
int64_t keyCount_ = 0;
int tournament_ = 0;
uint32_t randomState_ = 0;

uint32_t load32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void store32(unsigned char* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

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

HashKey keyAt(int64_t index) {
    const unsigned char* p = keyFile_.data + index * BookKeyBytes;
    return HashKey(load32(p + 4)) << 32 | load32(p);
}

struct Candidate {
    Move move;
    BookRecord record;
    float weight;
};

// More moves than any chess position has: the candidates of one probe.
constexpr int MaxCandidates = 256;
Candidate candidates_[MaxCandidates];

// How well a move has scored, cubed so that clearly better moves dominate. A move seen in
// too few of the games (9% or less) or never winning gets nothing; so does a record whose
// wins and losses exceed its games (a damaged file).
float candidateWeight(const BookRecord& r, uint64_t totalGames) {
    if (uint64_t(r.games) <= totalGames * 9 / 100 || r.wins < 1) return 0;
    if (uint64_t(r.wins) + r.losses > r.games) return 0;
    const uint32_t points = r.wins + (r.games - r.wins - r.losses) / 2;
    const double ratio = double(points) / double(r.games);
    return float(double(r.games) * ratio * ratio * ratio);
}

}  // namespace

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

void seedBookRandom(int64_t seed) { randomState_ = uint32_t(seed); }

int nextBookRandom() {
    randomState_ = randomState_ * 1103515245u + 12345u;
    return int(randomState_ >> 16);
}

bool openBook(const char* directory, int tournament) {
    closeBook();
    tournament_ = tournament;
    keyPath_ = std::string(directory) + "/" + BookKeyFileName;
    statisticsPath_ = std::string(directory) + "/" + BookStatisticsFileName;
    mapped_ = mapFileReadOnly(keyPath_.c_str(), keyFile_);
    // Trailing bytes that do not make a whole entry are ignored.
    keyCount_ = mapped_ ? int64_t(keyFile_.size / BookKeyBytes) : 0;
    std::printf(mapped_ ? "Bibliothèque d'ouverture (%s)\n" : "ERREUR : Bibliothèque d'ouverture (%s)\n",
                directory);
    std::fflush(stdout);
    return mapped_;
}

void closeBook() {
    unmapFile(keyFile_);
    mapped_ = false;
    keyCount_ = 0;
}

int64_t findBookKey(HashKey key) {
    if (!mapped_) return -1;
    // Binary search in place over the mapping; a file that is not sorted only loses keys.
    int64_t low = 0, high = keyCount_;
    while (low < high) {
        const int64_t middle = low + (high - low) / 2;
        const HashKey k = keyAt(middle);
        if (k == key) return middle;
        if (k < key)
            low = middle + 1;
        else
            high = middle;
    }
    return -1;
}

bool readBookRecord(int64_t index, BookRecord& record) {
    if (index < 0) return false;
    FILE* f = std::fopen(statisticsPath_.c_str(), "rb");
    if (!f) return false;
    unsigned char bytes[BookRecordBytes];
    const bool ok = fseeko(f, off_t(index) * BookRecordBytes, SEEK_SET) == 0 &&
                    std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes;
    std::fclose(f);
    if (ok) record = decodeBookRecord(bytes);
    return ok;
}

void writeBookAnnotation(int64_t index, uint32_t flags) {
    if (index < 0) return;
    FILE* f = std::fopen(statisticsPath_.c_str(), "rb+");
    if (!f) return;
    unsigned char bytes[BookRecordBytes];
    const off_t offset = off_t(index) * BookRecordBytes;
    if (fseeko(f, offset, SEEK_SET) == 0 && std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes) {
        store32(bytes + 20, flags);
        if (fseeko(f, offset, SEEK_SET) == 0) std::fwrite(bytes, 1, sizeof bytes, f);
    }
    std::fclose(f);
}

Move probeBook(int side) {
    if (!mapped_) return 0;
    // 1. The root position must be in the book.
    const HashKey rootKey = computeBookKey(0, side);
    if (rootKey != InitialBookKey && findBookKey(rootKey) < 0) return 0;

    // 2. Every root move that leads into the book, with its statistics. A record that is
    // missing, or that belongs to another key (the files do not match), keeps the move out.
    int count = 0;
    uint64_t totalGames = 0;
    for (Move* m = moveListStart[0]; m < moveListStart[1] && count < MaxCandidates; ++m) {
        makeMove(side, 0, *m);
        const HashKey key = computeBookKey(1, side ^ 1);
        unmakeMove(side, 0, *m);
        const int64_t index = findBookKey(key);
        Candidate& c = candidates_[count];
        if (index < 0 || !readBookRecord(index, c.record)) continue;
        if ((HashKey(c.record.keyHigh) << 32 | c.record.keyLow) != key) continue;
        c.move = *m;
        totalGames += c.record.games;
        ++count;
    }
    if (count == 0) return 0;

    // 3. Weights, then a random point on their running sum.
    float sum = 0;
    for (int i = 0; i < count; ++i) {
        candidates_[i].weight = candidateWeight(candidates_[i].record, totalGames);
        sum += candidates_[i].weight;
    }
    if (sum == 0) return 0;
    const float threshold = float(nextBookRandom()) * sum * 1.5259022e-5f;

    // 4. The first move whose running sum passes the point; in tournament play, or if
    // rounding leaves the point unreached, the move of largest weight (the first on ties).
    float running = 0, bestWeight = 0;
    Move best = 0;
    for (int i = 0; i < count; ++i) {
        const Candidate& c = candidates_[i];
        if (c.weight == 0) continue;
        running += c.weight;
        if (c.weight > bestWeight) {
            bestWeight = c.weight;
            best = c.move;
        }
        if (!tournament_ && running > threshold) return c.move;
    }
    return best;
}
