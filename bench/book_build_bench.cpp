// Building the opening book from a PGN collection: wall time and peak memory of the builder,
// and beside them Debian's polyglot making its book from the same file to the same depth,
// when it is installed.
//   book_build_bench PGN [DEPTH]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "book/encyclopedia.h"
#include "support/bench_setup.h"

namespace {

constexpr const char* Polyglot = "/usr/games/polyglot";
constexpr int Runs = 3;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Wall time and peak resident memory (KiB) of one polyglot run; false when it cannot run.
bool timePolyglot(const std::string& pgn, const std::string& out, int depth, double& seconds, long& peakKb) {
    if (access(Polyglot, X_OK) != 0) return false;
    const std::string plies = std::to_string(depth);
    const auto start = std::chrono::steady_clock::now();
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        execl(Polyglot, Polyglot, "make-book", "-pgn", pgn.c_str(), "-bin", out.c_str(), "-max-ply",
              plies.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) < 0) return false;
    seconds = secondsSince(start);
    peakKb = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PGN [DEPTH]\n", argv[0]);
        return 2;
    }
    const int depth = argc > 2 ? std::atoi(argv[2]) : 20;
    char* resolved = realpath(argv[1], nullptr);
    if (!resolved) {
        std::fprintf(stderr, "%s: no such file\n", argv[1]);
        return 2;
    }
    const std::string pgn = resolved;
    std::free(resolved);

    // The book files are written beside the input: a link in a scratch folder keeps them
    // out of the collection's folder.
    char folder[] = "/tmp/torvik-book-bench-XXXXXX";
    if (!mkdtemp(folder)) return 2;
    const std::string link = std::string(folder) + "/games.pgn";
    if (symlink(pgn.c_str(), link.c_str()) != 0) return 2;

    initBenchTables();
    EncyclopediaOptions options;
    options.depth = depth;
    // Runs alternate between the two programs and the best of each counts, so that a burst of
    // another process on the shared machine does not decide the comparison.
    double best = 1e9, polyglotBest = 1e9;
    long polyglotKb = 0;
    bool polyglot = true;
    EncyclopediaFigures figures;
    for (int run = 0; run < Runs; ++run) {
        silenceOutput();
        const auto start = std::chrono::steady_clock::now();
        figures = runEncyclopedia(link.c_str(), options);
        best = std::min(best, secondsSince(start));
        restoreOutput();
        double seconds = 0;
        long kb = 0;
        polyglot = polyglot && timePolyglot(pgn, std::string(folder) + "/polyglot.bin", depth, seconds, kb);
        if (polyglot) polyglotBest = std::min(polyglotBest, seconds), polyglotKb = std::max(polyglotKb, kb);
    }
    rusage self{};
    getrusage(RUSAGE_SELF, &self);

    std::printf("file: %s, depth %d, best of %d runs\n", pgn.c_str(), depth, Runs);
    std::printf("torvik:   %.2f s, peak %ld KiB; games %d, positions %d, records %d%s\n", best,
                self.ru_maxrss, figures.games, figures.positions, figures.recordsWritten,
                figures.runs ? " (spilled)" : "");
    if (polyglot)
        std::printf("polyglot: %.2f s, peak %ld KiB\n", polyglotBest, polyglotKb);
    else
        std::printf("polyglot: not available\n");
    std::system((std::string("rm -rf ") + folder).c_str());
    return 0;
}
