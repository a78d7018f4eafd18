#include "book/position_pool.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int64_t SmallestTable = 16 * 1024;          // tests go this small, to make many runs
constexpr int MinBucketBits = 8, MaxBucketBits = 28;  // 2^8 .. 2^28 bucket heads
constexpr size_t RunBlockNodes = 4096;                // nodes per write of a run (192 KiB)
constexpr int64_t ProgressStep = 1 << 20;             // nodes merged between two progress lines

// One bucket head for every 128 bytes of table: chains of two or three nodes when it is full.
int bucketBitsFor(int64_t tableBytes) {
    int bits = MinBucketBits;
    while (bits < MaxBucketBits && (int64_t(128) << (bits + 1)) <= tableBytes) ++bits;
    return bits;
}

// The record of a node: the exact rating sums become floats only here, and the annotation
// stays 0 (marks go into a book through the annotation mode).
BookRecord toRecord(const PositionPool::Count& c) {
    BookRecord r;
    r.keyLow = uint32_t(c.key);
    r.keyHigh = uint32_t(c.key >> 32);
    r.games = c.games;
    r.wins = c.wins;
    r.losses = c.losses;
    r.moverRatingSum = float(c.moverRatingSum);
    r.opponentRatingSum = float(c.opponentRatingSum);
    r.moverRatedGames = c.moverRatedGames;
    r.opponentRatedGames = c.opponentRatedGames;
    return r;
}

// The counts of one position from two runs: every field is a count or an exact sum, so the
// order in which the runs come does not matter.
void addInto(PositionPool::Count& to, const PositionPool::Count& from) {
    to.games += from.games;
    to.wins += from.wins;
    to.losses += from.losses;
    to.moverRatingSum += from.moverRatingSum;
    to.opponentRatingSum += from.opponentRatingSum;
    to.moverRatedGames += from.moverRatedGames;
    to.opponentRatedGames += from.opponentRatedGames;
}

// The builder's error line, with the file and the system's reason; false for the caller to return.
bool report(const char* what, const std::string& path, int error) {
    std::printf("\nERREUR : %s %s (%s)\n", what, path.c_str(), std::strerror(error));
    std::fflush(stdout);
    return false;
}

// A run read back in blocks. Runs are scratch files read by the process that wrote them, so
// they hold the nodes as they are in memory.
class RunReader {
   public:
    RunReader(TemporaryFile& file, size_t blockNodes) : file_(file), block_(blockNodes) {}
    bool open() { return file_.openForReading() || report("lecture impossible de", file_.path(), errno); }
    // The next node, or null at the end of the run; error is set when a read failed.
    const PositionPool::Count* next() {
        if (at_ == end_) {
            at_ = 0;
            end_ = std::fread(block_.data(), sizeof(PositionPool::Count), block_.size(), file_.stream());
            if (end_ == 0) {
                if (std::ferror(file_.stream())) error = !report("lecture impossible de", file_.path(), EIO);
                return nullptr;
            }
        }
        return &block_[at_++];
    }
    bool error = false;

   private:
    TemporaryFile& file_;
    std::vector<PositionPool::Count> block_;
    size_t at_ = 0, end_ = 0;
};

}  // namespace

PositionPool::~PositionPool() { release(); }

void PositionPool::release() {
    std::free(nodes_);
    std::free(heads_);
    nodes_ = nullptr;
    heads_ = nullptr;
    capacity_ = used_ = 0;
}

bool PositionPool::start(int64_t memoryBytes, const std::string& runNearPath, int mergeFanIn) {
    release();
    memoryBytes_ = std::max(memoryBytes, SmallestTable);
    runNearPath_ = runNearPath;
    mergeFanIn_ = std::max(2, mergeFanIn);
    // calloc leaves the pages not yet used unmapped: the table takes memory as it fills. When
    // the system refuses the whole of it, half will do: there are only more runs.
    for (int64_t bytes = memoryBytes_; bytes >= SmallestTable; bytes /= 2) {
        bucketBits_ = bucketBitsFor(bytes);
        // What the heads leave, in nodes; a node's number + 1 must fit the 32-bit links (0 ends a chain).
        const int64_t nodes = std::min<int64_t>(
            (bytes - (int64_t(4) << bucketBits_)) / int64_t(sizeof(Count)), int64_t(UINT32_MAX) - 1);
        heads_ = static_cast<uint32_t*>(std::calloc(size_t(1) << bucketBits_, sizeof(uint32_t)));
        nodes_ = static_cast<Count*>(std::calloc(size_t(nodes), sizeof(Count)));
        if (heads_ && nodes_) {
            capacity_ = uint32_t(nodes);
            return true;
        }
        release();
    }
    return false;
}

// The node of key, made if new; a full table first goes to disk as a run (null when that fails).
PositionPool::Count* PositionPool::find(HashKey key) {
    // Each bucket chain is kept in ascending key order and the buckets are the top bits of the
    // key, so the buckets walked in order give the keys sorted.
    const size_t bucket = size_t(key >> (64 - bucketBits_));
    uint32_t* link = &heads_[bucket];
    while (*link) {
        Count& n = nodes_[*link - 1];
        if (n.key == key) return &n;
        if (n.key > key) break;
        link = &n.next;
    }
    if (used_ == capacity_) {
        if (!spill()) return nullptr;
        link = &heads_[bucket];
    }
    Count& n = nodes_[used_++];
    n = Count{};
    n.key = key;
    n.next = *link;
    *link = used_;
    ++entries_;
    return &n;
}

bool PositionPool::add(const Passage& passage) {
    Count* c = find(passage.key);
    if (!c) return false;
    ++c->games;
    if (passage.moverWon) ++c->wins;
    if (passage.moverLost) ++c->losses;
    if (passage.moverRating) c->moverRatingSum += uint64_t(passage.moverRating), ++c->moverRatedGames;
    if (passage.opponentRating)
        c->opponentRatingSum += uint64_t(passage.opponentRating), ++c->opponentRatedGames;
    return true;
}

bool PositionPool::addGame(const Passage* passages, int count) {
    for (int i = 0; i < count; ++i)
        if (!add(passages[i])) return false;
    return true;
}

// The table to disk in key order (bucket by bucket, each chain sorted), then emptied.
bool PositionPool::spill() {
    auto run = std::make_unique<TemporaryFile>();
    if (!run->create(runNearPath_))
        return report("impossible de créer un fichier temporaire pour", runNearPath_, errno);
    std::vector<Count> block(RunBlockNodes);
    size_t inBlock = 0;
    bool ok = true;
    for (size_t b = 0; ok && b < (size_t(1) << bucketBits_); ++b) {
        for (uint32_t i = heads_[b]; ok && i; i = nodes_[i - 1].next) {
            block[inBlock++] = nodes_[i - 1];
            if (inBlock == block.size()) {
                ok = std::fwrite(block.data(), sizeof(Count), inBlock, run->stream()) == inBlock;
                inBlock = 0;
            }
        }
    }
    ok = ok && std::fwrite(block.data(), sizeof(Count), inBlock, run->stream()) == inBlock;
    if (!ok || !run->finish(false)) return report("écriture impossible de", run->path(), errno);
    std::printf("\nRéserve pleine : %u positions mises de côté dans %s\n", used_, run->path().c_str());
    std::fflush(stdout);
    std::memset(heads_, 0, sizeof(uint32_t) << bucketBits_);
    used_ = 0;
    runs_.push_back(std::move(run));
    ++spills_;
    return true;
}

// Merges the input runs, adding the counts of equal keys, into the sink (the last merge) or into
// one new run (output); the inputs are removed once read.
bool PositionPool::merge(std::vector<std::unique_ptr<TemporaryFile>>& inputs, BookRecordSink* sink,
                         TemporaryFile* output) {
    // The table is gone by now: the blocks of the readers take its place in memory.
    const size_t blockNodes = size_t(std::clamp<int64_t>(
        memoryBytes_ / (2 * int64_t(sizeof(Count)) * int64_t(inputs.size() + 1)), 256, 8192));
    std::vector<RunReader> readers;
    readers.reserve(inputs.size());
    int64_t total = 0;
    for (auto& input : inputs) {
        readers.emplace_back(*input, blockNodes);
        if (!readers.back().open()) return false;
        std::fseek(input->stream(), 0, SEEK_END);
        total += std::ftell(input->stream()) / int64_t(sizeof(Count));
        std::rewind(input->stream());
    }
    // The readers by the key of their current node, smallest on top.
    std::vector<std::pair<const Count*, size_t>> heap;
    auto later = [](const auto& a, const auto& b) { return a.first->key > b.first->key; };
    for (size_t r = 0; r < readers.size(); ++r)
        if (const Count* c = readers[r].next()) heap.push_back({c, r});
    std::make_heap(heap.begin(), heap.end(), later);
    std::vector<Count> block(output ? RunBlockNodes : 0);
    size_t inBlock = 0;
    int64_t read = 0;
    while (!heap.empty()) {
        Count merged{};
        merged.key = heap.front().first->key;
        // Every reader whose current node has that key: runs hold each key once at most.
        while (!heap.empty() && heap.front().first->key == merged.key) {
            std::pop_heap(heap.begin(), heap.end(), later);
            const auto [node, r] = heap.back();
            heap.pop_back();
            addInto(merged, *node);
            if (++read % ProgressStep == 0 && sink) {
                std::printf("Fusion : %d%%          \r", int(read * 100 / std::max<int64_t>(total, 1)));
                std::fflush(stdout);
            }
            if (const Count* next = readers[r].next()) {
                heap.push_back({next, r});
                std::push_heap(heap.begin(), heap.end(), later);
            } else if (readers[r].error) {
                return false;
            }
        }
        if (sink) {
            if (!sink->put(toRecord(merged))) return false;
            continue;
        }
        block[inBlock++] = merged;
        if (inBlock == block.size()) {
            if (std::fwrite(block.data(), sizeof(Count), inBlock, output->stream()) != inBlock)
                return report("écriture impossible de", output->path(), errno);
            inBlock = 0;
        }
    }
    if (output && (std::fwrite(block.data(), sizeof(Count), inBlock, output->stream()) != inBlock ||
                   !output->finish(false)))
        return report("écriture impossible de", output->path(), errno);
    for (auto& input : inputs) input->remove();
    return true;
}

bool PositionPool::drain(BookRecordSink& sink) {
    if (runs_.empty()) {
        bool ok = true;
        for (size_t b = 0; ok && b < (size_t(1) << bucketBits_); ++b)
            for (uint32_t i = heads_[b]; ok && i; i = nodes_[i - 1].next)
                ok = sink.put(toRecord(nodes_[i - 1]));
        release();
        return ok;
    }
    if (used_ > 0 && !spill()) return false;
    release();
    std::printf("Fusion de %d fichiers de positions mises de côté\n", int(runs_.size()));
    std::fflush(stdout);
    // Too many runs to read at once: merge the oldest into one until few enough are left.
    while (int(runs_.size()) > mergeFanIn_) {
        std::vector<std::unique_ptr<TemporaryFile>> inputs;
        for (int i = 0; i < mergeFanIn_; ++i) inputs.push_back(std::move(runs_[size_t(i)]));
        runs_.erase(runs_.begin(), runs_.begin() + mergeFanIn_);
        auto merged = std::make_unique<TemporaryFile>();
        if (!merged->create(runNearPath_))
            return report("impossible de créer un fichier temporaire pour", runNearPath_, errno);
        if (!merge(inputs, nullptr, merged.get())) return false;
        runs_.push_back(std::move(merged));
    }
    const bool ok = merge(runs_, &sink, nullptr);
    runs_.clear();
    if (ok) {
        std::printf("Fusion : 100%%          \n");
        std::fflush(stdout);
    }
    return ok;
}
