// torvik-tbgen --generate [--compress] [--threads N] [--record FILE] OUT_DIR TABLE...
// torvik-tbgen GAVIOTA_DIR OUT_DIR [TABLE ...]
//
// Writes tablebases in the engine's layout, TABLE.nbw and TABLE.nbb, one signed byte per
// index: for the side to move, a mate in m moves is 127 - m, being mated in m moves -126 + m,
// a draw 0; an index that stands for no legal position holds 127, "no information".
//
// --generate makes them by retrograde analysis, for any table of 3 to 5 men ("3", "4" and "5"
// name every table of that many men), together with the tables their captures and promotions
// lead to unless OUT_DIR holds them already: a run stopped at any point and started again keeps
// the tables it finished (each is written under a temporary name, then renamed) and goes on.
// --record appends one tab-separated line per table made to FILE (name, men, positions, legal
// positions, longest mate in moves, bytes, wall and processor seconds, peak memory in MiB). The
// second form converts the 3- and 4-man tables
// (all 35 when none is named) from the Gaviota tables, an independent oracle, where the tool
// was built with libgaviotatb.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "egtb/indexing.h"
#include "tools/tbgen_gaviota.h"
#include "tools/tbgen_output.h"
#include "tools/tbgen_plan.h"
#include "tools/tbgen_retro.h"
#include "tools/tbgen_store.h"

namespace {

using Clock = std::chrono::steady_clock;

void usage() {
    std::fprintf(
        stderr,
        "usage: torvik-tbgen --generate [--compress] [--threads N] [--record FILE] OUT_DIR TABLE...\n"
        "       torvik-tbgen GAVIOTA_DIR OUT_DIR [TABLE ...]\n"
        "TABLE: a table's name (krk, kqkr, krpkr) or 3, 4, 5 for every table of that many men\n");
}

// 1234567 -> "1,234,567".
std::string grouped(int64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string duration(double seconds) {
    char text[32];
    if (seconds < 60) {
        std::snprintf(text, sizeof text, "%.1f s", seconds);
    } else {
        const long s = long(seconds + 0.5);
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    }
    return text;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time of the process, every thread, in seconds.
double processorTime() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Starts the kernel's account of the most memory held afresh (Linux 4.0 on), so that the peak
// read after a table is that table's.
void resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// The most memory the process has held, in MiB, from the kernel's account.
long peakMemoryMiB() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmHWM:") {
            long kib = 0;
            status >> kib;
            return kib / 1024;
        }
    return -1;
}

// The progress of one table on one line: redrawn in place on a terminal, otherwise printed
// every half minute.
class ProgressLine {
   public:
    ProgressLine(const char* name, int64_t positions)
        : name_(name), positions_(positions), start_(Clock::now()), tty_(isatty(STDOUT_FILENO)) {}

    void update(int64_t done, int64_t total) {
        const double elapsed = secondsSince(start_);
        if (!tty_ && elapsed < lastPrinted_ + 30) return;
        lastPrinted_ = elapsed;
        const double fraction = total > 0 ? double(done) / double(total) : 0;
        const std::string left = fraction > 0.01 ? duration(elapsed / fraction - elapsed) + " left" : "";
        std::printf("%s%-6s %s positions, %s done, %3d%%  %s%s", tty_ ? "\r" : "", name_,
                    grouped(positions_).c_str(), grouped(int64_t(fraction * double(positions_))).c_str(),
                    int(fraction * 100), left.c_str(), tty_ ? "   " : "\n");
        std::fflush(stdout);
    }

    void finish(const std::string& text) {
        std::printf("%s%-6s %s\n", tty_ ? "\r" : "", name_, text.c_str());
        std::fflush(stdout);
    }

    double seconds() const { return secondsSince(start_); }
    double processorSeconds() const { return processorTime() - processorStart_; }

   private:
    const char* name_;
    int64_t positions_;
    Clock::time_point start_;
    bool tty_;
    double processorStart_ = processorTime();
    double lastPrinted_ = 0;
};

int64_t positionsOf(int id) { return tablePositions(id, 0) + tablePositions(id, 1); }

// One line for the whole run between two tables: tables made of those to make, bytes, time spent
// and, from the positions made so far, the time left.
void printSetProgress(int made, int toMake, int64_t bytes, int64_t positionsMade, int64_t positionsLeft,
                      double seconds) {
    const std::string left =
        positionsMade > 0
            ? ", about " + duration(seconds * double(positionsLeft) / double(positionsMade)) + " left"
            : "";
    std::printf("set: %d of %d tables made, %s bytes, %s%s\n", made, toMake, grouped(bytes).c_str(),
                duration(seconds).c_str(), left.c_str());
    std::fflush(stdout);
}

int generateTables(const std::string& outDir, const std::vector<int>& ids, bool compressed, int threads,
                   const std::string& recordFile) {
    std::string failure;
    if (!prepareOutputFolder(outDir, failure)) {
        std::fprintf(stderr, "torvik-tbgen: %s\n", failure.c_str());
        return 1;
    }
    TableStore store;
    const std::vector<PlannedTable> plan = planGeneration(ids, [&](int id) {
        return !tableFileIn(outDir, id, 0).empty() && !tableFileIn(outDir, id, 1).empty();
    });
    // The tables read rather than made must be whole before any table is written.
    for (const PlannedTable& step : plan)
        if (!step.make && !tableFilesUsable(outDir, step.id, failure)) {
            std::fprintf(stderr, "torvik-tbgen: %s\n", failure.c_str());
            return 1;
        }
    const auto start = Clock::now();
    int made = 0, toMake = 0;
    int64_t bytes = 0, positionsMade = 0, positionsLeft = 0;
    for (const PlannedTable& step : plan)
        if (step.make) {
            ++toMake;
            positionsLeft += positionsOf(step.id);
        }
    for (size_t step = 0; step < plan.size(); ++step) {
        const int id = plan[step].id;
        if (!plan[step].make) {
            std::printf("%-6s read from %s\n", TableNames[id], outDir.c_str());
            std::fflush(stdout);
            continue;
        }
        for (int target : conversionTargets(id))
            if (!store.holds(target) && !store.load(outDir, target, failure)) {
                std::fprintf(stderr, "torvik-tbgen: %s\n", failure.c_str());
                return 1;
            }
        if (toMake > 1)
            printSetProgress(made, toMake, bytes, positionsMade, positionsLeft, secondsSince(start));
        resetPeakMemory();
        ProgressLine line(TableNames[id], positionsOf(id));
        GeneratedTable table;
        const bool good = generateTable(
            id, store, threads, table, [&](int64_t done, int64_t total) { line.update(done, total); },
            failure);
        int64_t written = 0;
        if (!good || !writeTableFiles(outDir, id, table.values, compressed, written, failure)) {
            line.finish("failed");
            std::fprintf(stderr, "torvik-tbgen: %s: %s\n", TableNames[id], failure.c_str());
            return 1;
        }
        ++made;
        bytes += written;
        positionsMade += positionsOf(id);
        positionsLeft -= positionsOf(id);
        const int longest = (table.longestPlies + 1) / 2;
        if (!recordFile.empty()) {
            std::ofstream record(recordFile, std::ios::app);
            record << TableNames[id] << '\t' << tableMen(id) << '\t' << positionsOf(id) << '\t' << table.legal
                   << '\t' << (table.longestPlies < 0 ? 0 : longest) << '\t' << written << '\t'
                   << int(line.seconds() + 0.5) << '\t' << int(line.processorSeconds() + 0.5) << '\t'
                   << peakMemoryMiB() << '\n';
            if (!record) std::fprintf(stderr, "torvik-tbgen: cannot add to %s\n", recordFile.c_str());
        }
        line.finish(grouped(positionsOf(id)) + " positions, " + grouped(table.legal) + " legal, " +
                    (table.longestPlies < 0
                         ? std::string("no mate")
                         : "longest mate " + std::to_string(longest) + (longest == 1 ? " move" : " moves")) +
                    ", " + grouped(written) + " bytes, " + duration(line.seconds()) + " (" +
                    duration(line.processorSeconds()) + " of processor time)");
        const std::vector<int> held = heldAfter(plan, step);
        auto isHeld = [&](int t) { return std::find(held.begin(), held.end(), t) != held.end(); };
        if (isHeld(id)) store.keep(id, std::move(table.values[0]), std::move(table.values[1]));
        for (int t = 1; t <= TableCount; ++t)
            if (store.holds(t) && !isHeld(t)) store.forget(t);
    }
    std::printf("%d tables, %s bytes, %s (%s of processor time), peak memory %ld MiB\n", made,
                grouped(bytes).c_str(), duration(secondsSince(start)).c_str(),
                duration(processorTime()).c_str(), peakMemoryMiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    initTablebaseIndexing();
    std::string failure;
    if (!args.empty() && args[0] == "--generate") {
        bool compressed = false;
        std::string recordFile;
        int threads = int(std::max(1u, std::thread::hardware_concurrency()));
        size_t a = 1;
        for (; a < args.size() && args[a].rfind("--", 0) == 0; ++a) {
            if (args[a] == "--compress") {
                compressed = true;
            } else if (args[a] == "--threads" && a + 1 < args.size() && std::atoi(args[a + 1].c_str()) > 0) {
                threads = std::atoi(args[++a].c_str());
            } else if (args[a] == "--record" && a + 1 < args.size()) {
                recordFile = args[++a];
            } else {
                usage();
                return 2;
            }
        }
        if (a + 1 >= args.size()) {
            usage();
            return 2;
        }
        const std::string outDir = args[a];
        // A table named alone is made again; a whole set named by its count ("5") is made over as
        // many runs as it takes: its tables already in OUT_DIR are kept.
        std::vector<std::string> named, counted;
        for (size_t k = a + 1; k < args.size(); ++k)
            (args[k].size() == 1 ? counted : named).push_back(args[k]);
        std::vector<int> ids, setIds;
        if (!tablesOfNames(named, 5, ids, failure) || !tablesOfNames(counted, 5, setIds, failure)) {
            std::fprintf(stderr, "torvik-tbgen: %s\n", failure.c_str());
            return 2;
        }
        for (int id : setIds) {
            const bool there = !tableFileIn(outDir, id, 0).empty() && !tableFileIn(outDir, id, 1).empty();
            if (!there && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        }
        return generateTables(outDir, ids, compressed, threads, recordFile);
    }
    if (args.size() < 2 || args[0].rfind("--", 0) == 0) {
        usage();
        return 2;
    }
    std::vector<int> ids;
    if (!tablesOfNames({args.begin() + 2, args.end()}, 4, ids, failure)) {
        std::fprintf(stderr, "torvik-tbgen: %s\n", failure.c_str());
        return 2;
    }
    if (ids.empty())
        for (int id = 1; id < FirstFiveManTable; ++id) ids.push_back(id);
    if (!convertGaviotaTables(args[0], args[1], ids, failure)) {
        std::fprintf(stderr, "torvik-tbgen: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
