// The opening book in use: what opening it costs at start-up (the key file read into memory and
// checked against the statistics file) and what one probe costs, on a book built from a PGN
// collection. For comparison, the cost of only mapping the key file, as a book kept in a
// mapping would start. Processor time, page cache warm.
//   book_probe_bench PGN [DEPTH [WALKS]]
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "book/encyclopedia.h"
#include "book/opening_book.h"
#include "position/board.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/setup.h"
#include "support/bench_setup.h"

namespace {

double processorSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Only what opening a mapped key file costs: open, map, close.
double mapOnly(const std::string& path, int times) {
    const double start = processorSeconds();
    for (int i = 0; i < times; ++i) {
        const int fd = open(path.c_str(), O_RDONLY);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0) return -1;
        void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (p == MAP_FAILED) return -1;
        munmap(p, size_t(st.st_size));
    }
    return (processorSeconds() - start) / times;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PGN [DEPTH [WALKS]]\n", argv[0]);
        return 2;
    }
    const int depth = argc > 2 ? std::atoi(argv[2]) : 20;
    const int walks = argc > 3 ? std::atoi(argv[3]) : 2000;
    char* resolved = realpath(argv[1], nullptr);
    if (!resolved) return 2;
    char scratch[] = "/tmp/torvik-probe-bench-XXXXXX";
    if (!mkdtemp(scratch)) return 2;
    const std::string folder = scratch;
    const std::string link = folder + "/games.pgn";
    if (symlink(resolved, link.c_str()) != 0) return 2;
    std::free(resolved);

    silenceOutput();
    EncyclopediaOptions options;
    options.depth = depth;
    const EncyclopediaFigures figures = runEncyclopedia(link.c_str(), options);
    restoreOutput();
    if (!figures.written) return 1;
    const std::string keys = folder + "/" + BookKeyFileName;
    std::rename((folder + "/games_encyclopedie.cle").c_str(), keys.c_str());
    std::rename((folder + "/games_zorozavadari.dor").c_str(),
                (folder + "/" + BookStatisticsFileName).c_str());
    std::printf("book of %lld positions from %s at depth %d (key file %lld KiB)\n",
                static_cast<long long>(figures.recordsWritten), argv[1], depth,
                static_cast<long long>(figures.recordsWritten * BookKeyBytes / 1024));

    // Opening, a few times over so the page cache holds both files.
    const int opens = figures.recordsWritten > 4000000 ? 3 : 20;
    silenceOutput();
    openBook(folder.c_str(), 0);
    closeBook();
    double start = processorSeconds();
    bool inUse = true;
    for (int i = 0; i < opens; ++i) {
        inUse = openBook(folder.c_str(), 0) && inUse;
        closeBook();
    }
    const double openSeconds = (processorSeconds() - start) / opens;
    restoreOutput();
    std::printf("opening: %.3f ms (read and checked%s); mapping only: %.3f ms\n", openSeconds * 1e3,
                inUse ? "" : ", REFUSED", mapOnly(keys, opens) * 1e3);

    // Probes along book lines: from the start, the book's random choice until it has none.
    silenceOutput();
    openBook(folder.c_str(), 0);
    restoreOutput();
    long probes = 0, found = 0;
    double probing = 0;
    for (int walk = 0; walk < walks; ++walk) {
        seedBookRandom(walk * 7919 + 1);
        gameSetBoard(game, InitialBoard, White);
        for (int ply = 0; ply < depth; ++ply) {
            loadGameIntoPosition(game);
            const int side = game.sideToMove;
            resetMoveStack();
            generateLegalMoves(side, 0);
            start = processorSeconds();
            const Move m = probeBook(side);
            probing += processorSeconds() - start;
            ++probes;
            if (!m) break;
            ++found;
            const int promotion = movePromotion(m);
            applyGameMove(game, moveFrom(m), moveTo(m), promotion ? PieceLetters[promotion] : ' ');
        }
    }
    closeBook();
    std::printf("probes: %ld (%ld with a book move), %.1f us each\n", probes, found,
                probing / double(probes) * 1e6);
    std::system((std::string("rm -rf ") + folder).c_str());
    return 0;
}
