// The two book files on arbitrary bytes: empty, truncated, sizes that are not whole entries,
// unsorted keys, records that belong to other keys. The book is opened (and checked, which
// refuses most such pairs) and probed from a few opening positions, keys and records are
// looked up and an annotation written.
// Input: one flag byte, two bytes giving the length of the key file (little-endian, cut to what
// is there), then the key file and the statistics file. Flag bits: 0 tournament play; 1 the
// pair is made to pass the opening checks (keys sorted without repeats, one record per key
// carrying its key, the rest of each record as given), so that the probes run on arbitrary
// records; 2 the statistics file is cut to half once the book is open, as a file replaced
// while the engine runs.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "book/opening_book.h"
#include "position/attacks.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/setup.h"
#include "position/signatures.h"
#include "position/tables.h"

namespace {

std::string dir;

void writeFile(const std::string& name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// The position after moves, with the legal moves of the side to move in the ply-0 list.
int setUp(const char* const* moves, int count) {
    gameSetBoard(game, InitialBoard, White);
    for (int i = 0; i < count; ++i) applyTextMove(game, moves[i]);
    loadGameIntoPosition(game);
    const int side = game.sideToMove;
    resetMoveStack();
    generateLegalMoves(side, 0);
    return side;
}

// The key file sorted without repeats and a statistics file of one record per key, each record
// starting with its key and going on with the bytes given (zeros past their end).
void makeConsistent(std::vector<uint8_t>& keys, std::vector<uint8_t>& records) {
    std::vector<HashKey> sorted;
    for (size_t i = 0; i + BookKeyBytes <= keys.size(); i += BookKeyBytes)
        sorted.push_back(decodeBookKey(&keys[i]));
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    keys.assign(sorted.size() * BookKeyBytes, 0);
    records.resize(sorted.size() * BookRecordBytes, 0);
    for (size_t i = 0; i < sorted.size(); ++i) {
        encodeBookKey(sorted[i], &keys[i * BookKeyBytes]);
        encodeBookKey(sorted[i], &records[i * BookRecordBytes]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dir = "/tmp/torvik-book-fuzz-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    std::freopen("/dev/null", "w", stdout);  // the book line, once per input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int tournament = data[0] & 1;
    const bool consistent = data[0] & 2;
    const bool cutAfterOpening = data[0] & 4;
    size_t keyBytes = size_t(data[1]) | size_t(data[2]) << 8;
    data += 3;
    size -= 3;
    if (keyBytes > size) keyBytes = size;
    std::vector<uint8_t> keys(data, data + keyBytes), records(data + keyBytes, data + size);
    if (consistent) makeConsistent(keys, records);
    writeFile(BookKeyFileName, keys.data(), keys.size());
    writeFile(BookStatisticsFileName, records.data(), records.size());
    openBook(dir.c_str(), tournament);
    if (cutAfterOpening) writeFile(BookStatisticsFileName, records.data(), records.size() / 2);

    static const char* const line[] = {"e2e4", "e7e5", "g1f3", "b8c6"};
    static const char* const other[] = {"d2d4", "d7d5", "c2c4"};
    for (int n = 0; n <= 4; ++n) {
        seedBookRandom(n * 977 + int64_t(size));
        const int side = setUp(line, n);
        probeBook(side);
    }
    for (int n = 1; n <= 3; ++n) probeBook(setUp(other, n));

    // Keys as the file holds them, and records by index.
    for (size_t i = 0; i + 8 <= keys.size() && i < 64; i += 8) {
        const int64_t index = findBookKey(decodeBookKey(&keys[i]));
        BookRecord r;
        readBookRecord(index, r);
        writeBookAnnotation(index, uint32_t(i));
    }
    BookRecord r;
    readBookRecord(int64_t(keys.size() / 8), r);
    closeBook();
    return 0;
}
