// The book builder beside Debian's polyglot making its book from the same games to the same
// depth: processor time, peak resident memory and positions of each. Every run is a process of
// its own, so that its peak is its own; runs alternate between the two programs and the best
// time of each counts, so that a burst of another process on a shared machine does not decide.
//   book_build_bench [--memory MB] PGN [DEPTH [RUNS]]
//   book_build_bench [--memory MB] --suite PGN_FOLDER [RUNS]
// The suite: the folder's collections joined into one at depths 20 and 60, then a million
// random games of 60 plies (seed 1) at the same depths. --memory is the builder's table
// ([OpeningBook] BuildMemoryMb, 256 by default).
#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "book/encyclopedia.h"
#include "support/bench_setup.h"
#include "support/random_games.h"

namespace {

constexpr const char* Polyglot = "/usr/games/polyglot";
constexpr int PolyglotEntryBytes = 16;

struct Measure {
    bool ok = false;
    double seconds = 1e30;  // processor time, user and system
    long peakKb = 0;
    int64_t count = 0;  // the builder's records, polyglot's entries
    int runs = 0;       // the builder's runs on disk
};

double processorSeconds(const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool waitFor(pid_t child, Measure& m) {
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) < 0) return false;
    m.seconds = processorSeconds(usage);
    m.peakKb = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int64_t fileSize(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    std::fseek(f, 0, SEEK_END);
    const int64_t size = std::ftell(f);
    std::fclose(f);
    return size;
}

// One build in a child process, which hands its figures back through a pipe.
Measure runBuilder(const std::string& pgn, int depth, int64_t memoryBytes) {
    Measure m;
    int channel[2];
    if (pipe(channel) != 0) return m;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return m;
    if (child == 0) {
        close(channel[0]);
        silenceOutput();
        EncyclopediaOptions options;
        options.depth = depth;
        options.memoryBytes = memoryBytes;
        const EncyclopediaFigures figures = runEncyclopedia(pgn.c_str(), options);
        const bool sent = write(channel[1], &figures, sizeof figures) == ssize_t(sizeof figures);
        _exit(sent && figures.written ? 0 : 1);
    }
    close(channel[1]);
    EncyclopediaFigures figures;
    const bool received = read(channel[0], &figures, sizeof figures) == ssize_t(sizeof figures);
    close(channel[0]);
    m.ok = waitFor(child, m) && received;
    m.count = figures.recordsWritten;
    m.runs = figures.runs;
    return m;
}

Measure runPolyglot(const std::string& pgn, const std::string& out, int depth) {
    Measure m;
    if (access(Polyglot, X_OK) != 0) return m;
    const std::string plies = std::to_string(depth);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return m;
    if (child == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        execl(Polyglot, Polyglot, "make-book", "-pgn", pgn.c_str(), "-bin", out.c_str(), "-max-ply",
              plies.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    m.ok = waitFor(child, m);
    m.count = fileSize(out) / PolyglotEntryBytes;
    std::remove(out.c_str());
    return m;
}

void keepBest(Measure& best, const Measure& m) {
    if (!m.ok) return;
    const long peak = std::max(best.peakKb, m.peakKb);
    if (!best.ok || m.seconds < best.seconds) best = m;
    best.peakKb = peak;
}

void compare(const char* name, const std::string& folder, const std::string& pgn, int depth, int runs,
             int64_t memoryBytes) {
    // The builder writes beside its input: a link in the scratch folder keeps the book there.
    const std::string link = folder + "/games.pgn";
    std::remove(link.c_str());
    if (symlink(pgn.c_str(), link.c_str()) != 0) return;
    Measure builder, polyglot;
    for (int run = 0; run < runs; ++run) {
        keepBest(builder, runBuilder(link, depth, memoryBytes));
        keepBest(polyglot, runPolyglot(pgn, folder + "/polyglot.bin", depth));
    }
    std::printf("%-34s %5d | ", name, depth);
    if (builder.ok)
        std::printf("%8.2f %9.1f %10lld %4d | ", builder.seconds, builder.peakKb / 1024.0,
                    static_cast<long long>(builder.count), builder.runs);
    else
        std::printf("%8s %9s %10s %4s | ", "failed", "", "", "");
    if (polyglot.ok)
        std::printf("%8.2f %9.1f %10lld\n", polyglot.seconds, polyglot.peakKb / 1024.0,
                    static_cast<long long>(polyglot.count));
    else
        std::printf("%8s\n", access(Polyglot, X_OK) == 0 ? "failed" : "absent");
    std::fflush(stdout);
    std::remove((folder + "/games_encyclopedie.cle").c_str());
    std::remove((folder + "/games_zorozavadari.dor").c_str());
}

void printHeader(int64_t memoryBytes, int runs) {
    std::printf("builder table %lld MiB; best processor time of %d run(s) each; peaks are the largest\n",
                static_cast<long long>(memoryBytes >> 20), runs);
    std::printf("%-34s %5s | %8s %9s %10s %4s | %8s %9s %10s\n", "collection", "depth", "builder", "peak MiB",
                "positions", "runs", "polyglot", "peak MiB", "entries");
}

// The .pgn files of a folder, joined in name order into one file.
bool joinCollections(const std::string& folder, const std::string& out) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pgn") == 0) names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::FILE* to = std::fopen(out.c_str(), "wb");
    if (!to || names.empty()) return false;
    std::vector<char> buffer(1 << 20);
    for (const std::string& name : names) {
        std::FILE* from = std::fopen((folder + "/" + name).c_str(), "rb");
        if (!from) continue;
        for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), from)) > 0;)
            std::fwrite(buffer.data(), 1, n, to);
        std::fclose(from);
        std::printf("joined %s\n", name.c_str());
    }
    return std::fclose(to) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    int64_t memoryBytes = EncyclopediaOptions{}.memoryBytes;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--memory") == 0) {
        memoryBytes = int64_t(std::atoll(argv[2])) << 20;
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(
            stderr,
            "usage: %s [--memory MB] PGN [DEPTH [RUNS]]\n       %s [--memory MB] --suite PGN_FOLDER [RUNS]\n",
            argv[0], argv[0]);
        return 2;
    }
    char scratch[] = "/tmp/torvik-book-bench-XXXXXX";
    if (!mkdtemp(scratch)) return 2;
    const std::string folder = scratch;

    if (std::strcmp(argv[first], "--suite") == 0) {
        if (argc <= first + 1) return 2;
        const int runs = argc > first + 2 ? std::atoi(argv[first + 2]) : 1;
        const std::string joined = folder + "/joined.pgn", random = folder + "/random.pgn";
        if (!joinCollections(argv[first + 1], joined)) return 2;
        const auto start = std::chrono::steady_clock::now();
        std::FILE* out = std::fopen(random.c_str(), "wb");
        if (!out || !writeRandomGames(out, 1000000, 60, 1) || std::fclose(out) != 0) return 2;
        std::printf("a million random games of 60 plies: %lld bytes, written in %.0f s\n",
                    static_cast<long long>(fileSize(random)),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        printHeader(memoryBytes, runs);
        for (int depth : {20, 60})
            compare("shared collections joined", folder, joined, depth, runs, memoryBytes);
        for (int depth : {20, 60})
            compare("1,000,000 random games", folder, random, depth, runs, memoryBytes);
    } else {
        char* resolved = realpath(argv[first], nullptr);
        if (!resolved) {
            std::fprintf(stderr, "%s: no such file\n", argv[first]);
            return 2;
        }
        const std::string pgn = resolved;
        std::free(resolved);
        const int depth = argc > first + 1 ? std::atoi(argv[first + 1]) : 20;
        const int runs = argc > first + 2 ? std::atoi(argv[first + 2]) : 3;
        printHeader(memoryBytes, runs);
        const size_t slash = pgn.find_last_of('/');
        compare(pgn.substr(slash + 1).c_str(), folder, pgn, depth, runs, memoryBytes);
    }
    std::system((std::string("rm -rf ") + folder).c_str());
    return 0;
}
