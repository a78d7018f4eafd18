// Perft 6 from the start position through the engine's own "perft", timed, and beside it the
// time Debian's stockfish needs for the same count, when it is installed. Then the "perf"
// speed test in the start position and in a busy middlegame position.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "driver/speed_test.h"
#include "position/board.h"
#include "position/perft.h"
#include "position/setup.h"
#include "support/bench_setup.h"

namespace {

constexpr int Depth = 6;
// Best of a few runs on each side, so that another process's burst does not decide the ratio
// (the machine is shared: single runs vary by a third).
constexpr int Runs = 5;
constexpr uint64_t ExpectedLeaves = 119060324;
constexpr const char* Stockfish = "/usr/games/stockfish";

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Processor time of this process, and of its finished children: on a machine shared with
// other work the wall clock measures the load as much as the program.
double ownProcessorSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double childrenProcessorSeconds() {
    rusage u;
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Wall time of one stockfish process fed the given commands, and its processor time in
// 'processor'; negative when it cannot run.
double timeStockfish(const char* commands, char* nodesLine, size_t size, double& processor) {
    char command[256];
    std::snprintf(command, sizeof command, "printf '%s' | %s 2>/dev/null", commands, Stockfish);
    const auto start = std::chrono::steady_clock::now();
    const double before = childrenProcessorSeconds();
    FILE* pipe = popen(command, "r");
    if (!pipe) return -1;
    char line[256];
    if (nodesLine) nodesLine[0] = '\0';
    while (std::fgets(line, sizeof line, pipe))
        if (nodesLine && std::strncmp(line, "Nodes searched", 14) == 0)
            std::snprintf(nodesLine, size, "%s", line);
    const int status = pclose(pipe);
    const double elapsed = seconds(start);
    processor = childrenProcessorSeconds() - before;
    return status == 0 ? elapsed : -1;
}

}  // namespace

int main() {
    setStartPosition();
    gameSetBoard(game, InitialBoard, White);

    double ours = 1e9, oursProcessor = 1e9;
    bool exact = true;
    uint64_t leaves = 0;
    for (int run = 0; run < Runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const double processorStart = ownProcessorSeconds();
        leaves = perft(Depth);  // prints the root moves and the engine's own timing lines
        const double processor = ownProcessorSeconds() - processorStart;
        const double elapsed = seconds(start);
        if (elapsed < ours) ours = elapsed;
        if (processor < oursProcessor) oursProcessor = processor;
        exact = exact && leaves == ExpectedLeaves;
    }
    std::printf("torvik    perft %d: %llu leaves%s, best of %d %.3f s, %.0f leaves/s; processor %.3f s\n",
                Depth, (unsigned long long)leaves, exact ? "" : " (WRONG COUNT)", Runs, ours,
                double(leaves) / ours, oursProcessor);

    if (access(Stockfish, X_OK) != 0) {
        std::printf("stockfish not installed (%s): no reference time\n", Stockfish);
        return exact ? 0 : 1;
    }
    // Its start-up (network load) is timed alone and taken off, so only the count is compared.
    double startup = 1e9, total = 1e9, startupProcessor = 1e9, totalProcessor = 1e9;
    char nodes[256] = "";
    for (int run = 0; run < Runs; ++run) {
        double sp = 0, tp = 0;
        const double s = timeStockfish("position startpos\\nisready\\nquit\\n", nullptr, 0, sp);
        const double t = timeStockfish("position startpos\\ngo perft 6\\nquit\\n", nodes, sizeof nodes, tp);
        if (s < 0 || t < 0) {
            startup = total = -1;
            break;
        }
        if (s < startup) startup = s;
        if (t < total) total = t;
        if (sp < startupProcessor) startupProcessor = sp;
        if (tp < totalProcessor) totalProcessor = tp;
    }
    if (total < 0 || startup < 0) {
        std::printf("stockfish did not run: no reference time\n");
    } else {
        const double net = total > startup ? total - startup : total;
        std::printf("stockfish perft %d: %s", Depth, nodes[0] ? nodes : "(no node line)\n");
        std::printf(
            "stockfish time %.3f s (%.3f s with start-up); ratio torvik/stockfish %.2f (%.2f with "
            "start-up)\n",
            net, total, ours / net, ours / total);
        const double netProcessor =
            totalProcessor > startupProcessor ? totalProcessor - startupProcessor : totalProcessor;
        std::printf(
            "processor time: torvik %.3f s, stockfish %.3f s (%.3f s with start-up); ratio %.2f (%.2f with "
            "start-up)\n",
            oursProcessor, netProcessor, totalProcessor, oursProcessor / netProcessor,
            oursProcessor / totalProcessor);
    }

    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"}) {
        if (!loadBenchPosition(fen, false)) continue;
        rootSide = game.sideToMove;
        rootOpponent = rootSide ^ 1;
        std::printf("perf: %s\n", fen);
        speedTest();
    }
    return exact ? 0 : 1;
}
