// Search benchmark. With no argument (or a depth): searches a fixed set of opening,
// middlegame and endgame positions to a fixed depth with a fixed table size, every position
// from a cleared search state, and prints the node total (the bench signature, which changes
// whenever the search or the evaluation behaves differently) and the speed.
// With "epd FILE SECONDS": runs an EPD suite at a fixed time per position and counts the
// best moves found (bm) and the bad moves avoided (am).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "book/position_line.h"
#include "driver/engine_state.h"
#include "eval/pawn_hash.h"
#include "platform/input.h"
#include "position/board.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/setup.h"
#include "position/signatures.h"
#include "position/tables.h"
#include "search/move_ordering.h"
#include "search/root_search.h"
#include "search/root_state.h"
#include "search/search_state.h"
#include "search/transposition.h"

namespace {

constexpr int BenchTableSizeLog2 = 18;
constexpr int DefaultBenchDepth = 10;  // iterations 1 .. 9

const char* const BenchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - -",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - -",
    "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - -",
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq -",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - -",
    "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - -",
    "1nk1r1r1/pp2n1pp/4p3/q2pPp1N/b1pP1P2/B1P2R2/2P1B1PP/R2Q2K1 w - -",
    "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - -",
    "2kr1bnr/pbpq4/2n1pp2/3p3p/3P1P1B/2N2N1Q/PPP3PP/2KR1B1R w - -",
    "3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - -",
    "2r1nrk1/p2q1ppp/bp1p4/n1pPp3/P1P1P3/2PBB1N1/4QPPP/R4RK1 w - -",
    "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -",
    "r2q1rk1/4bppp/p2p4/2pP4/3pP3/3Q4/PP1B1PPP/R3R1K1 w - -",
    "rnb2r1k/pp2p2p/2pp2p1/q2P1p2/8/1Pb2NP1/PB2PPBP/R2Q1RK1 w - -",
    "1qr3k1/p2nbppp/bp2p3/3p4/3P4/1P2PNP1/P2Q1PBP/1N2R1K1 b - -",
    "2r3qk/p5p1/1n3p1p/4PQ2/8/3B4/5P1P/3R2K1 w - -",
    "3rk2r/1bq2pp1/2pb1n1p/p3pP2/P1B1P3/8/1P2QBPP/2RN1R1K b k -",
    "8/2p2kpp/p6r/4Pp2/1P2pPb1/2P3P1/P2B1K1P/4R3 w - -",
    "r1b2rk1/pp2ppbp/2n2np1/2q5/5B2/1BN1PN2/PP3PPP/2RQK2R w K -",
    "r1bq1rk1/pp2ppbp/2n2np1/2p3B1/4P3/2P2N2/PP1NBPPP/R2QK2R w KQ -",
    "r1bqk2r/p2pppbp/2p3pn/2p5/4P3/2P2N2/PP1P1PPP/RNBQR1K1 b kq -",
    "r1bqkb1r/pp3ppp/2npp3/3nP3/2BP4/5N2/PP3PPP/RNBQK2R w KQkq -",
    "r2q1rk1/1b3ppp/4pn2/1pP5/1b6/2NBPN2/1PQ2PPP/R3K2R w KQ -",
    "r2qkb1r/pb1n1p2/2p1p2p/4P1pn/PppP4/2N2NB1/1P2BPPP/R2Q1RK1 w kq -",
    "r3k2r/ppp1bppp/2n5/3n4/3PB3/8/PP3PPP/RNB1R1K1 b kq -",
    "r4rk1/1bqp1ppp/pp2pn2/4b3/P1P1P3/2N2BP1/1PQB1P1P/2R2RK1 w - -",
    "rn1qr1k1/pb3p2/1p5p/3n2P1/3p4/P4P2/1P1QNBP1/R3KB1R b KQ -",
    "8/7p/2k1Pp2/pp1p2p1/3P2P1/4P3/P3K2P/8 w - -",
    "8/p7/1p2k1p1/8/1p2p1Pp/3pP2P/PP6/5K2 w - -",
    "8/8/p3k1p1/1pp5/4KP2/1P6/P5P1/8 w - -",
    "8/8/2p5/pkp3R1/7B/P7/2p3K1/8 w - -",
    "8/8/p2k1p2/1p1p3p/1P1P3p/P3NPP1/5K2/1b6 w - -",
    "5k2/8/4b3/1B5P/8/8/5pPP/5K2 b - -",
    "4K3/2k1Bp1N/6p1/5PP1/8/7p/b7/8 w - -",
    "1r3k2/5pp1/3p2p1/8/3P4/P6P/2R2P1K/8 b - -",
    "8/4k3/2P2p2/6p1/1P4R1/4K3/7r/8 w - -",
    "4k3/2p1b3/4p1p1/1pp1P3/5PP1/1PBK4/r1P2R2/8 b - -",
    "1r6/Rp2rp2/1Pp2kp1/N1Pp3p/3Pp1nP/4P1P1/R4P2/6K1 w - -",
    "6qk/1p4pn/8/3p4/2P5/p3P1P1/P1Q3K1/1B6 w - -",
};

int savedStdout = -1;

// Thinking lines go nowhere while the bench searches.
void silence() {
    std::fflush(stdout);
    savedStdout = dup(1);
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    close(devNull);
}

void speak() {
    std::fflush(stdout);
    dup2(savedStdout, 1);
    close(savedStdout);
}

// Standard input becomes an empty pipe that stays open, so the search's poll never sees a
// word (nor the end of input, which would end the process).
void quietInput() {
    static int ends[2];
    if (pipe(ends) != 0) return;
    dup2(ends[0], 0);
    resetInputReader();
}

void freshSearchState() {
    clearTranspositionTable();
    clearPawnHash();
    clearHistory();
    clearKillers();
    clearSearchState();
    forgetSearchedPhase();
    lastMateScore = 0;
}

bool setPosition(const char* line) {
    if (!readPositionLine(line)) return false;
    gameRestart(game);
    gameEngineTakesSide(game);
    loadGameIntoPosition(game);
    return true;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int runBench(int depth) {
    engine.maxDepth = depth;
    engine.fixedTimeMode = 1;
    engine.fixedMoveTime = 1 << 30;
    engine.ponderEnabled = 0;
    uint64_t total = 0;
    double seconds = 0;
    int number = 0;
    for (const char* line : BenchPositions) {
        ++number;
        if (!setPosition(line)) {
            std::printf("position %d refused: %s\n", number, line);
            return 1;
        }
        freshSearchState();
        silence();
        auto start = std::chrono::steady_clock::now();
        const int score = iterativeDeepening();
        const double took = secondsSince(start);
        speak();
        char move[8];
        moveToString(searchStack[0].pv[0], move);
        std::printf("%2d %-6s %6d %10llu nodes\n", number, move, score, (unsigned long long)nodeCount);
        total += nodeCount;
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
    std::string moves = line.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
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
    engine.maxDepth = 64;
    engine.fixedTimeMode = 1;
    engine.fixedMoveTime = seconds;
    engine.ponderEnabled = 0;
    char buffer[1024];
    int total = 0, solved = 0;
    uint64_t nodes = 0;
    while (std::fgets(buffer, sizeof buffer, in)) {
        std::string line = buffer;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.find(" bm ") == std::string::npos && line.find(" am ") == std::string::npos) continue;
        if (!setPosition(line.c_str())) continue;
        ++total;
        freshSearchState();
        silence();
        iterativeDeepening();
        speak();
        nodes += nodeCount;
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
    initSignatureTables();
    initAttackTables();
    initDiagonalIndexTables();
    if (!allocateTranspositionTable(BenchTableSizeLog2)) {
        std::printf("table of 2^%d entries could not be allocated\n", BenchTableSizeLog2);
        return 1;
    }
    engine.hashEnabled = 1;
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
