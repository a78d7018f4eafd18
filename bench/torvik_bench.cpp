// Search benchmark. With no argument (or a depth): searches a fixed set of opening,
// middlegame and endgame positions to a fixed depth with a fixed table size, every position
// from a cleared search state, and prints the node total (the bench signature, which changes
// whenever the search or the evaluation behaves differently) and the speed.
// With "epd FILE SECONDS": runs an EPD suite at a fixed time per position and counts the
// best moves found (bm) and the bad moves avoided (am).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/engine_state.h"
#include "position/board.h"
#include "position/notation.h"
#include "search/root_search.h"
#include "search/search_limits.h"
#include "search/search_state.h"
#include "search/time_control.h"
#include "search/transposition.h"
#include "support/bench_positions.h"
#include "support/bench_setup.h"

namespace {

constexpr int BenchTableSizeLog2 = 18;
constexpr int DefaultBenchDepth = 10;  // iterations 1 .. 9

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int runBench(int depth) {
    searchLimits.maxDepth = depth;
    gameClock.fixedTimeMode = 1;
    gameClock.fixedMoveTime = 1 << 30;
    searchLimits.ponderEnabled = 0;
    uint64_t total = 0;
    double seconds = 0;
    int number = 0;
    for (const char* line : BenchPositions) {
        ++number;
        if (!loadBenchPosition(line, true)) {
            std::printf("position %d refused: %s\n", number, line);
            return 1;
        }
        forgetEarlierSearches();
        silenceOutput();
        auto start = std::chrono::steady_clock::now();
        const int score = iterativeDeepening();
        const double took = secondsSince(start);
        restoreOutput();
        char move[8];
        moveToString(searchStack[0].pv[0], move);
        std::printf("%2d %-6s %6d %10llu nodes\n", number, move, score,
                    (unsigned long long)searchState.nodeCount);
        total += searchState.nodeCount;
        seconds += took;
    }
    const uint64_t nps = seconds > 0 ? uint64_t(double(total) / seconds) : 0;
    std::printf("positions %d, depth %d, %.2f s\n", number, depth, seconds);
    std::printf("bench: %llu nodes %llu nps\n", (unsigned long long)total, (unsigned long long)nps);
    return 0;
}

// The SAN of a move in the current position, without check and capture marks.
void plainSan(Move m, char* out) {
    listNotationMoves(0, rootSide, 1);
    sanWrite(0, m, out);
    sanNormalise(out);
}

// Does the operation list (e.g. "bm Qd1+ Rf1;") name the move?
bool listNames(const std::string& line, const char* op, const char* san) {
    const std::string key = std::string(" ") + op + " ";
    size_t at = line.find(key);
    if (at == std::string::npos) return false;
    size_t end = line.find(';', at);
    std::string moves =
        line.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
    size_t p = 0;
    while (p < moves.size()) {
        size_t q = moves.find(' ', p);
        if (q == std::string::npos) q = moves.size();
        std::string word = moves.substr(p, q - p);
        p = q + 1;
        if (word.empty()) continue;
        char text[32];
        std::snprintf(text, sizeof text, "%s", word.c_str());
        sanNormalise(text);
        if (std::strcmp(text, san) == 0) return true;
    }
    return false;
}

int runSuite(const char* file, int seconds) {
    FILE* in = std::fopen(file, "r");
    if (!in) {
        std::printf("cannot open %s\n", file);
        return 1;
    }
    searchLimits.maxDepth = UnlimitedDepth;
    gameClock.fixedTimeMode = 1;
    gameClock.fixedMoveTime = seconds;
    searchLimits.ponderEnabled = 0;
    char buffer[1024];
    int total = 0, solved = 0;
    uint64_t nodes = 0;
    while (std::fgets(buffer, sizeof buffer, in)) {
        std::string line = buffer;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.find(" bm ") == std::string::npos && line.find(" am ") == std::string::npos) continue;
        if (!loadBenchPosition(line.c_str(), true)) continue;
        ++total;
        forgetEarlierSearches();
        silenceOutput();
        iterativeDeepening();
        restoreOutput();
        nodes += searchState.nodeCount;
        const Move best = searchStack[0].pv[0];
        char san[16];
        plainSan(best, san);
        bool ok = true;
        if (line.find(" bm ") != std::string::npos) ok = listNames(line, "bm", san);
        if (line.find(" am ") != std::string::npos) ok = ok && !listNames(line, "am", san);
        solved += ok;
        size_t id = line.find("id ");
        std::printf("%3d %-8s %s  %s\n", total, san, ok ? "ok  " : "miss",
                    id == std::string::npos ? "" : line.substr(id).c_str());
    }
    std::fclose(in);
    std::printf("suite: %d of %d solved at %d s per position, %llu nodes\n", solved, total, seconds,
                (unsigned long long)nodes);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    resetEngineState();
    if (!allocateTranspositionTable(BenchTableSizeLog2)) {
        std::printf("table of 2^%d entries could not be allocated\n", BenchTableSizeLog2);
        return 1;
    }
    searchLimits.hashEnabled = 1;
    quietInput();
    if (argc >= 4 && std::strcmp(argv[1], "epd") == 0) return runSuite(argv[2], std::atoi(argv[3]));
    if (argc >= 2 && std::strcmp(argv[1], "epd") == 0) {
        std::printf("usage: torvik-bench [depth] | torvik-bench epd FILE SECONDS\n");
        return 1;
    }
    int depth = argc >= 2 ? std::atoi(argv[1]) : DefaultBenchDepth;
    if (depth < 2 || depth > 64) depth = DefaultBenchDepth;
    return runBench(depth);
}
