#include "book/opening_book.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_image.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/signatures.h"

namespace {

// The start position with White to move and every castling right: always a book position,
// whatever the key file holds.
constexpr HashKey InitialBookKey = 0x521D63F0B9DBC7F0ull;

// Full paths of the two files of the book in use (set even when the book was refused).
std::string keyPath_;
std::string statisticsPath_;
// The key file as it was at start-up: a book copied over it while the engine runs cannot pull
// it from under the search.
std::vector<unsigned char> keyFile_;
bool inUse_ = false;
int64_t keyCount_ = 0;
int tournament_ = 0;        // nonzero: always the move of largest weight
bool wanted_ = true;        // the user's choice: a book in use is probed only when wanted
uint32_t randomState_ = 0;  // one seed, one sequence of choices

// Key entry `index` of the key file's image.
HashKey keyAt(int64_t index) { return decodeBookKey(keyFile_.data() + index * BookKeyBytes); }

// Records compared with their key entries when the book is opened: the first, the last and
// evenly spaced ones between.
constexpr int64_t CheckedRecords = 64;

// Why the book files cannot be used together, "" when they can. The key file must be sorted
// (the search for a key relies on it) and the statistics file must hold one record per key,
// each carrying its key; a file cut short, or one of another book, fails here rather than
// giving moves at random.
std::string bookProblem() {
    char text[256];
    for (int64_t i = 1; i < keyCount_; ++i) {
        if (keyAt(i - 1) < keyAt(i)) continue;
        std::snprintf(text, sizeof text, "%s n'est pas trié (entrée %lld)", BookKeyFileName,
                      static_cast<long long>(i));
        return text;
    }
    if (keyCount_ == 0) return "";  // every probe finds nothing, whatever the statistics hold
    std::FILE* f = std::fopen(statisticsPath_.c_str(), "rb");
    if (!f) {
        std::snprintf(text, sizeof text, "%s illisible (%s)", BookStatisticsFileName, std::strerror(errno));
        return text;
    }
    const int64_t expected = keyCount_ * BookRecordBytes;
    const int64_t size = fseeko(f, 0, SEEK_END) == 0 ? int64_t(ftello(f)) : -1;
    std::string problem;
    if (size != expected) {
        std::snprintf(text, sizeof text, "%s a %lld octets, %lld attendus pour les %lld positions de %s",
                      BookStatisticsFileName, static_cast<long long>(size), static_cast<long long>(expected),
                      static_cast<long long>(keyCount_), BookKeyFileName);
        problem = text;
    }
    for (int64_t n = 0; problem.empty() && n < CheckedRecords; ++n) {
        const int64_t index = n * (keyCount_ - 1) / (CheckedRecords - 1);
        unsigned char bytes[BookRecordBytes];
        const bool read = fseeko(f, off_t(index) * BookRecordBytes, SEEK_SET) == 0 &&
                          std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes;
        if (read && bookRecordKey(decodeBookRecord(bytes)) == keyAt(index)) continue;
        std::snprintf(text, sizeof text, "l'enregistrement %lld de %s n'est pas celui de %s",
                      static_cast<long long>(index), BookStatisticsFileName, BookKeyFileName);
        problem = text;
    }
    std::fclose(f);
    return problem;
}

// A root move that leads into the book, with the statistics of the position it leads to.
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

void seedBookRandom(int64_t seed) { randomState_ = uint32_t(seed); }

// A 32-bit linear congruential step; its upper 16 bits are the draw.
int nextBookRandom() {
    randomState_ = randomState_ * 1103515245u + 12345u;
    return int(randomState_ >> 16);
}

bool openBook(const char* directory, int tournament) {
    closeBook();
    tournament_ = tournament;
    // A missing key file means no book, said by the same line with "ERREUR".
    keyPath_ = std::string(directory) + "/" + BookKeyFileName;
    statisticsPath_ = std::string(directory) + "/" + BookStatisticsFileName;
    std::string problem;
    if (readWholeFile(keyPath_.c_str(), keyFile_)) {
        // Trailing bytes that do not make a whole entry are ignored.
        keyCount_ = int64_t(keyFile_.size() / BookKeyBytes);
        problem = bookProblem();
        inUse_ = problem.empty();
    }
    std::printf(inUse_ ? "Bibliothèque d'ouverture (%s)\n" : "ERREUR : Bibliothèque d'ouverture (%s)\n",
                directory);
    if (!problem.empty()) std::printf("ERREUR : livre inutilisable, %s\n", problem.c_str());
    std::fflush(stdout);
    if (!inUse_) closeBook();
    return inUse_;
}

void closeBook() {
    std::vector<unsigned char>().swap(keyFile_);
    inUse_ = false;
    keyCount_ = 0;
}

int64_t findBookKey(HashKey key) {
    if (!inUse_) return -1;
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

// The statistics file is opened for each read: a probe reads one record per root move, and a
// file the builder has replaced since is read as it now stands (the key check catches a mismatch).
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

// Read, change the annotation, write back in place: the builder's annotation mode uses it.
void writeBookAnnotation(int64_t index, uint32_t flags) {
    if (index < 0) return;
    FILE* f = std::fopen(statisticsPath_.c_str(), "rb+");
    if (!f) return;
    unsigned char bytes[BookRecordBytes];
    const off_t offset = off_t(index) * BookRecordBytes;
    if (fseeko(f, offset, SEEK_SET) == 0 && std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes) {
        BookRecord record = decodeBookRecord(bytes);
        record.annotation = flags;
        encodeBookRecord(record, bytes);
        if (fseeko(f, offset, SEEK_SET) == 0) std::fwrite(bytes, 1, sizeof bytes, f);
    }
    std::fclose(f);
}

namespace {

// Steps 1 to 3 of a probe: every root move that leads into the book, with its statistics and
// weight; the sum of the weights goes to sum. 0 when the root is not in the book.
int collectCandidates(int side, float& sum) {
    sum = 0;
    if (!inUse_ || !wanted_) return 0;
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
        if (bookRecordKey(c.record) != key) continue;
        c.move = *m;
        totalGames += c.record.games;
        ++count;
    }

    // 3. Weights.
    for (int i = 0; i < count; ++i) {
        candidates_[i].weight = candidateWeight(candidates_[i].record, totalGames);
        sum += candidates_[i].weight;
    }
    return count;
}

}  // namespace

Move probeBook(int side) {
    float sum = 0;
    const int count = collectCandidates(side, sum);
    if (count == 0 || sum == 0) return 0;
    // 1.5259022e-5 is 1/65535: the 16-bit draw scaled to a point in 0..sum.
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

int listBookMoves(int side, BookMove* out, int capacity) {
    float sum = 0;
    const int count = collectCandidates(side, sum);
    int listed = 0;
    for (int i = 0; i < count && listed < capacity; ++i) {
        const Candidate& c = candidates_[i];
        if (c.weight == 0) continue;
        out[listed++] = BookMove{c.move, c.record.games, int(100.0f * c.weight / sum + 0.5f)};
    }
    return listed;
}

void setBookWanted(bool wanted) { wanted_ = wanted; }

bool bookWanted() { return wanted_; }

void setBookTournament(int tournament) { tournament_ = tournament; }

int bookTournament() { return tournament_; }
