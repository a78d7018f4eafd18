#include "tools/tbgen_retro.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <thread>

#include "tools/tbgen_values.h"

namespace {

// Per index, beside its byte: how many different positions its moves inside the table lead to
// that are not yet known wins for the opponent, or one of these marks.
constexpr uint8_t CannotLoseByCount = 255;  // a capture or promotion saves it, or a double step
constexpr uint8_t NoPosition = 254;         // stands for no legal position
constexpr uint8_t TransposedTwin = 253;     // the same position as a lower index
constexpr uint8_t EnPassantIndex = 252;     // a position with an en-passant right
constexpr uint32_t SideBit = 1u << 31;      // frontier entries: the side to move in the top bit
constexpr int MostSuccessors = 128;
// Plies whose captures and promotions one pass over the table finds.
constexpr int ConversionWindow = 8;

// Runs work(begin, end) over [0, n) in chunks, on `threads` threads; the calling thread also
// runs afterChunk() after each of its own chunks.
template <class Work, class After>
void parallelFor(int64_t n, int64_t chunk, int threads, Work&& work, After&& afterChunk) {
    std::atomic<int64_t> next{0};
    auto run = [&](bool caller) {
        for (int64_t begin; (begin = next.fetch_add(chunk)) < n;) {
            work(begin, std::min(n, begin + chunk));
            if (caller) afterChunk();
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) helpers.emplace_back(run, false);
    run(true);
    for (auto& h : helpers) h.join();
}

template <class Work>
void parallelFor(int64_t n, int64_t chunk, int threads, Work&& work) {
    parallelFor(n, chunk, threads, work, [] {});
}

inline int transposed(int s) { return (s & 7) << 3 | s >> 3; }

// What the work keeps of one index, together so that one cache line serves a position taken
// back to.
struct Entry {
    int8_t value;           // the stored byte once settled, NoInformationByte before
    uint8_t count;          // moves inside the table not yet known to lose, or a mark above
    uint8_t conversionPly;  // the ply at which a capture or promotion settles it, 0 for none
};

class Generator {
   public:
    Generator(int id, const TableStore& store, int threads, const ProgressReport& progress)
        : id_(id), store_(store), threads_(std::max(1, threads)), progress_(progress) {
        int counts[10];
        tableMaterial(id, counts);
        pawnless_ = counts[0] == 0 && counts[5] == 0;
        shape_ = tableBoard(id);
    }

    bool run(GeneratedTable& out, std::string& failure);

   private:
    int id_;
    const TableStore& store_;
    int threads_;
    const ProgressReport& progress_;
    bool pawnless_;
    GenBoard shape_;  // the table's men, in its order

    // conversionPly is a win at an odd ply (a capture or promotion mates then if nothing
    // quicker does), at an even ply the loss of a position whose every move loses.
    std::vector<Entry> entries_[2];
    // Positions with a double step beside an enemy pawn, weighed again at every ply.
    std::vector<uint32_t> special_[2];
    std::vector<uint32_t> enPassant_[2];
    int pendingPly_ = 0;  // the last ply at which a capture or promotion can settle anything
    std::atomic<int64_t> faults_{0};
    std::mutex merge_;
    // The positions settled at the ply under way, both sides (the side to move in the top bit),
    // gathered as they are settled: no ply needs a pass over the whole table to find them.
    std::vector<uint32_t> settling_;
    // The positions a capture or promotion may settle, by ply from conversionsFrom_ on.
    std::vector<uint32_t> conversions_[ConversionWindow];
    int conversionsFrom_ = 0;

    std::atomic<int64_t> done_{0};
    int64_t total_ = 0;
    std::chrono::steady_clock::time_point lastReport_;

    Entry& entry(int side, uint32_t i) { return entries_[side][i]; }
    int8_t load(int side, uint32_t i) const {
        return std::atomic_ref<int8_t>(const_cast<int8_t&>(entries_[side][i].value))
            .load(std::memory_order_relaxed);
    }
    // True for the one call that settles the position (two threads may reach it at once).
    bool settle(int side, uint32_t i, int8_t b) {
        int8_t unknown = NoInformationByte;
        return std::atomic_ref<int8_t>(entries_[side][i].value)
            .compare_exchange_strong(unknown, b, std::memory_order_relaxed);
    }
    void keepSettled(const std::vector<uint32_t>& settled) {
        std::lock_guard<std::mutex> lock(merge_);
        settling_.insert(settling_.end(), settled.begin(), settled.end());
    }
    uint8_t countOf(int side, uint32_t i) const {
        return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(entries_[side][i].count))
            .load(std::memory_order_relaxed);
    }

    void report() {
        const auto now = std::chrono::steady_clock::now();
        if (progress_ && now - lastReport_ >= std::chrono::seconds(1)) {
            lastReport_ = now;
            progress_(done_.load(), total_);
        }
    }

    bool boardAt(int side, uint32_t i, GenBoard& b) const {
        int men[MostTableMen], epSquare;
        if (!menOfIndex(id_, side, i, men, epSquare)) return false;
        b = boardOfMen(shape_, men, side, epSquare);
        return true;
    }

    // The index of a position of this table, its men in the table's order (as boardAt gives
    // them and moves inside the table keep them). Without pawns, a position whose kings both
    // stand on the long diagonal after the reflection has a second index, that of its
    // transposed twin; the lower one stands for both while the table is made.
    uint32_t indexOf(const GenBoard& b) const {
        int men[MostTableMen];
        for (int m = 0; m < b.count; ++m) men[m] = b.men[m].square;
        return indexOf(men, b.side);
    }
    // The same from the men's squares (which the call may change).
    uint32_t indexOf(int* men, int side) const {
        const uint32_t index = indexOfMen(id_, side, men);
        if (!pawnless_) return index;
        int k1 = men[side], k2 = men[side ^ 1];
        const int mirror = ((k1 & 7) > 3 ? 7 : 0) | ((k1 >> 3) > 3 ? 56 : 0);
        k1 ^= mirror;
        k2 ^= mirror;
        if ((k1 & 7) != (k1 >> 3) || (k2 & 7) != (k2 >> 3)) return index;
        for (int m = 0; m < shape_.count; ++m) men[m] = transposed(men[m] ^ mirror);
        return std::min(index, indexOfMen(id_, side, men));
    }

    // The outcome of an in-table position as far as known: settled at a ply up to horizon.
    int knownOutcome(int side, uint32_t i, int horizon) const {
        const int8_t b = load(side, i);
        if (b == DrawByte) return 0;  // stalemate, or the table is finished
        const int plies = pliesOfByte(b);
        return plies >= 0 && plies <= horizon ? outcomeOfPlies(plies) : UnknownOutcome;
    }

    // The best capture en passant for the side to move in b (which has an en-passant right),
    // INT_MIN when it has none that is legal.
    int enPassantOutcome(const GenBoard& b) const {
        int best = INT_MIN;
        const int us = b.side, victim = b.epSquare + (us == 0 ? -8 : 8);
        for (int m = 0; m < b.count; ++m) {
            const GenMan man = b.men[m];
            if (man.colour != us || man.type != 1 ||
                !(genTables.pawnAttacks[us][man.square] >> b.epSquare & 1))
                continue;
            const GenBoard after = movedBoard(b, m, b.epSquare, 0, victim);
            if (!squareAttacked(after, after.kingSquare(us), us ^ 1))
                best = std::max(best, outcomeOfMove(store_.outcomeOf(after)));
        }
        return best;
    }

    // The outcome of a move's position for its side to move, as far as known at horizon.
    int childOutcome(const GenBoard& child, MoveKind kind, int horizon) const {
        if (kind == MoveKind::Conversion) return store_.outcomeOf(child);
        const int stay = knownOutcome(child.side, indexOf(child), horizon);
        if (kind == MoveKind::InTable) return stay;
        // After a double step the reply chooses between the position without the right (the
        // table's value) and taking en passant.
        const int take = enPassantOutcome(child);
        if (take == INT_MIN) return stay;
        if (stay != UnknownOutcome) return std::max(stay, take);
        // The table's value is a win later than horizon at best: a known quicker win decides.
        return take > 0 && pliesOfOutcome(take) <= horizon ? take : UnknownOutcome;
    }

    // The outcome of b as far as its moves' values are known at horizon; a win may be one
    // that a quicker one, not yet known, will replace.
    int evaluate(const GenBoard& b, int horizon) const {
        int best = INT_MIN;
        bool unknown = false;
        const int legal = forEachLegalMove(b, [&](const GenBoard& child, MoveKind kind) {
            const int m = outcomeOfMove(childOutcome(child, kind, horizon));
            if (m == UnknownOutcome)
                unknown = true;
            else
                best = std::max(best, m);
            return true;
        });
        if (legal == 0) return squareAttacked(b, b.kingSquare(b.side), b.side ^ 1) ? -MateOutcome : 0;
        if (unknown) return best > 0 ? best : UnknownOutcome;
        return best;
    }

    // What the first pass finds besides the entries, per chunk of indices.
    struct Findings {
        std::vector<uint32_t> specials, enPassant, mated;
        int pending = 0;
    };
    void examine(int side, uint32_t i, Findings& found);
    void initialPass();
    const std::vector<uint32_t>& conversionsAt(int ply);
    void takeBack(uint32_t packed, int ply, std::vector<uint32_t>& settled);
    void convert(uint32_t packed, int ply, std::vector<uint32_t>& settled);
    void specials(int ply);
    void finish();
};

void Generator::examine(int side, uint32_t i, Findings& found) {
    GenBoard b;
    if (!boardAt(side, i, b)) {
        entry(side, i).count = NoPosition;
        return;
    }
    if (b.epSquare >= 0) {
        entry(side, i).count = EnPassantIndex;
        found.enPassant.push_back(i);
        return;
    }
    if (indexOf(b) != i) {
        entry(side, i).count = TransposedTwin;
        return;
    }
    // The moves inside the table are indexed only when a capture or promotion does not decide
    // first (it wins, or draws, in about half the positions of a table with captures).
    // Only their men's squares are kept: a copy of the whole board just written would wait for
    // its stores.
    int children[MostSuccessors][MostTableMen];
    int inTable = 0;
    int bestConversion = INT_MIN;
    bool special = false;
    const int legal = forEachLegalMove(b, [&](const GenBoard& child, MoveKind kind) {
        if (kind == MoveKind::Conversion) {
            const int outcome = store_.outcomeOf(child);
            if (outcome == UnknownOutcome) ++faults_;
            bestConversion = std::max(bestConversion, outcomeOfMove(outcome));
            return true;
        }
        if (kind == MoveKind::DoubleStepBesideEnemyPawn) {
            special = true;
            const int take = enPassantOutcome(child);
            if (take != INT_MIN && take != 0 && take != UnknownOutcome)
                found.pending = std::max(found.pending, pliesOfOutcome(take) + 1);
            return true;
        }
        if (inTable < MostSuccessors) {
            for (int m = 0; m < child.count; ++m) children[inTable][m] = child.men[m].square;
            ++inTable;
        }
        return true;
    });
    if (legal == 0) {
        const bool mated = squareAttacked(b, b.kingSquare(side), side ^ 1);
        entry(side, i).value = mated ? byteOfPlies(0) : DrawByte;
        entry(side, i).count = CannotLoseByCount;
        if (mated) found.mated.push_back(i | (side ? SideBit : 0));
        return;
    }
    entry(side, i).count = CannotLoseByCount;
    if (bestConversion != INT_MIN && bestConversion != 0)
        found.pending = std::max(found.pending, pliesOfOutcome(bestConversion));
    if (bestConversion > 0) {
        entry(side, i).conversionPly = uint8_t(pliesOfOutcome(bestConversion));
    } else if (!special && bestConversion != 0) {
        uint32_t successors[MostSuccessors];
        for (int k = 0; k < inTable; ++k) successors[k] = indexOf(children[k], side ^ 1);
        std::sort(successors, successors + inTable);
        entry(side, i).count = uint8_t(std::unique(successors, successors + inTable) - successors);
        if (bestConversion != INT_MIN) entry(side, i).conversionPly = uint8_t(pliesOfOutcome(bestConversion));
    }
    if (special) found.specials.push_back(i);
}

void Generator::initialPass() {
    for (int side = 0; side < 2; ++side) {
        parallelFor(
            int64_t(entries_[side].size()), 4096, threads_,
            [&](int64_t begin, int64_t end) {
                Findings found;
                for (int64_t i = begin; i < end; ++i) examine(side, uint32_t(i), found);
                done_ += end - begin;
                keepSettled(found.mated);
                std::lock_guard<std::mutex> lock(merge_);
                special_[side].insert(special_[side].end(), found.specials.begin(), found.specials.end());
                enPassant_[side].insert(enPassant_[side].end(), found.enPassant.begin(),
                                        found.enPassant.end());
                pendingPly_ = std::max(pendingPly_, found.pending);
            },
            [&] { report(); });
    }
}

// The positions a capture or promotion may settle at ply, both sides, the side to move in the
// top bit: one pass over the table finds those of ConversionWindow plies.
const std::vector<uint32_t>& Generator::conversionsAt(int ply) {
    if (conversionsFrom_ > 0 && ply < conversionsFrom_ + ConversionWindow)
        return conversions_[ply - conversionsFrom_];
    conversionsFrom_ = ply;
    for (auto& plyList : conversions_) plyList.clear();
    for (int side = 0; side < 2 && ply <= pendingPly_; ++side) {
        const Entry* entries = entries_[side].data();
        const uint32_t sideBit = side ? SideBit : 0;
        parallelFor(int64_t(entries_[side].size()), 1 << 20, threads_, [&](int64_t begin, int64_t end) {
            std::vector<uint32_t> local[ConversionWindow];
            for (int64_t i = begin; i < end; ++i) {
                const unsigned later = unsigned(entries[i].conversionPly - ply);
                if (later < ConversionWindow) local[later].push_back(uint32_t(i) | sideBit);
            }
            std::lock_guard<std::mutex> lock(merge_);
            for (int k = 0; k < ConversionWindow; ++k)
                conversions_[k].insert(conversions_[k].end(), local[k].begin(), local[k].end());
        });
    }
    return conversions_[0];
}

// One position settled at ply - 1: the positions that reach it by one move are, at this ply, won
// (when it was lost) or one step nearer to being lost (when it was won).
void Generator::takeBack(uint32_t packed, int ply, std::vector<uint32_t>& settled) {
    const int side = packed & SideBit ? 1 : 0, parentSide = side ^ 1;
    GenBoard b;
    if (!boardAt(side, packed & ~SideBit, b)) {
        ++faults_;
        return;
    }
    uint32_t parents[MostSuccessors];
    int n = 0;
    forEachParent(b, [&](const GenBoard& parent) {
        if (n == MostSuccessors) return;
        parents[n] = indexOf(parent);
        __builtin_prefetch(&entries_[parentSide][parents[n]], 1);
        ++n;
    });
    // A position reached twice from one parent (by symmetry) counts once, as its moves do.
    std::sort(parents, parents + n);
    n = int(std::unique(parents, parents + n) - parents);
    for (int k = 0; k < n; ++k) {
        const uint32_t j = parents[k];
        const uint8_t mark = countOf(parentSide, j);
        if (mark >= EnPassantIndex && mark != CannotLoseByCount) ++faults_;
        if (load(parentSide, j) != NoInformationByte || (mark >= EnPassantIndex && mark != CannotLoseByCount))
            continue;
        if (ply % 2) {
            if (settle(parentSide, j, byteOfPlies(ply))) settled.push_back(j | (parentSide ? SideBit : 0));
            continue;
        }
        if (mark == CannotLoseByCount) continue;
        const uint8_t before =
            std::atomic_ref<uint8_t>(entry(parentSide, j).count).fetch_sub(1, std::memory_order_relaxed);
        if (before == 0) ++faults_;
        if (before == 1 && entry(parentSide, j).conversionPly <= ply &&
            settle(parentSide, j, byteOfPlies(ply)))
            settled.push_back(j | (parentSide ? SideBit : 0));
    }
}

// A position a capture or promotion settles at this ply: won, or lost once its last move inside
// the table is known to lose.
void Generator::convert(uint32_t packed, int ply, std::vector<uint32_t>& settled) {
    const int side = packed & SideBit ? 1 : 0;
    const uint32_t i = packed & ~SideBit;
    if (load(side, i) == NoInformationByte && (ply % 2 || countOf(side, i) == 0) &&
        settle(side, i, byteOfPlies(ply)))
        settled.push_back(packed);
}

// Positions with a double step beside an enemy pawn, weighed move by move.
void Generator::specials(int ply) {
    for (int side = 0; side < 2; ++side)
        parallelFor(int64_t(special_[side].size()), 1024, threads_, [&](int64_t begin, int64_t end) {
            std::vector<uint32_t> settled;
            for (int64_t k = begin; k < end; ++k) {
                const uint32_t i = special_[side][size_t(k)];
                GenBoard b;
                if (load(side, i) != NoInformationByte || !boardAt(side, i, b)) continue;
                const int outcome = evaluate(b, ply - 1);
                if (outcome == UnknownOutcome || outcome == 0) continue;
                const int plies = pliesOfOutcome(outcome);
                if (plies < ply) ++faults_;
                if (plies == ply && settle(side, i, byteOfOutcome(outcome)))
                    settled.push_back(i | (side ? SideBit : 0));
            }
            keepSettled(settled);
        });
}

// Draws, transposed twins and the positions with an en-passant right.
void Generator::finish() {
    for (int side = 0; side < 2; ++side)
        parallelFor(int64_t(entries_[side].size()), 1 << 16, threads_, [&](int64_t begin, int64_t end) {
            for (int64_t i = begin; i < end; ++i) {
                Entry& e = entries_[side][size_t(i)];
                if ((e.count < EnPassantIndex || e.count == CannotLoseByCount) &&
                    e.value == NoInformationByte)
                    e.value = DrawByte;
            }
        });
    for (int side = 0; side < 2; ++side)
        parallelFor(int64_t(entries_[side].size()), 1 << 16, threads_, [&](int64_t begin, int64_t end) {
            for (int64_t i = begin; i < end; ++i) {
                GenBoard b;
                if (entries_[side][size_t(i)].count != TransposedTwin || !boardAt(side, uint32_t(i), b))
                    continue;
                entries_[side][size_t(i)].value = entries_[side][indexOf(b)].value;
            }
        });
    // The table is final now: every move's value is known.
    for (int side = 0; side < 2; ++side)
        parallelFor(int64_t(enPassant_[side].size()), 1024, threads_, [&](int64_t begin, int64_t end) {
            for (int64_t k = begin; k < end; ++k) {
                const uint32_t i = enPassant_[side][size_t(k)];
                GenBoard b;
                if (!boardAt(side, i, b)) continue;
                const int outcome = evaluate(b, INT_MAX);
                if (outcome == UnknownOutcome)
                    ++faults_;
                else
                    entry(side, i).value = byteOfOutcome(outcome);
            }
        });
}

bool Generator::run(GeneratedTable& out, std::string& failure) {
    for (int target : conversionTargets(id_))
        if (!store_.holds(target)) {
            failure = std::string("the table ") + TableNames[target] + " is needed first";
            return false;
        }
    for (int side = 0; side < 2; ++side) {
        entries_[side].assign(size_t(tablePositions(id_, side)), Entry{NoInformationByte, 0, 0});
        total_ += int64_t(entries_[side].size());
    }
    lastReport_ = std::chrono::steady_clock::now();
    initialPass();
    int64_t legal = 0;
    for (int side = 0; side < 2; ++side)
        for (const Entry& e : entries_[side]) legal += e.count != NoPosition && e.count != TransposedTwin;
    total_ += legal;
    if (faults_ > 0) {
        failure = "a capture or promotion leads to a position its table does not answer";
        return false;
    }
    int longest = -1;
    std::vector<uint32_t> settled;
    for (int ply = 1;; ++ply) {
        // The positions settled at the ply before.
        settled.swap(settling_);
        settling_.clear();
        const std::vector<uint32_t>& converted = conversionsAt(ply);
        if (!settled.empty()) longest = ply - 1;
        if (settled.empty() && ply > pendingPly_) break;
        if (ply > LongestWinPlies) {
            failure = "a distance to mate longer than the format holds";
            return false;
        }
        parallelFor(
            int64_t(settled.size()), 1024, threads_,
            [&](int64_t begin, int64_t end) {
                std::vector<uint32_t> parents;
                for (int64_t k = begin; k < end; ++k) takeBack(settled[size_t(k)], ply, parents);
                done_ += end - begin;
                keepSettled(parents);
            },
            [&] { report(); });
        parallelFor(int64_t(converted.size()), 1 << 16, threads_, [&](int64_t begin, int64_t end) {
            std::vector<uint32_t> won;
            for (int64_t k = begin; k < end; ++k) convert(converted[size_t(k)], ply, won);
            keepSettled(won);
        });
        specials(ply);
    }
    finish();
    if (faults_ > 0) {
        failure = "the retrograde analysis met " + std::to_string(faults_.load()) + " inconsistencies";
        return false;
    }
    for (int side = 0; side < 2; ++side) {
        out.values[side].resize(entries_[side].size());
        for (size_t i = 0; i < entries_[side].size(); ++i) out.values[side][i] = entries_[side][i].value;
        std::vector<Entry>().swap(entries_[side]);
    }
    out.legal = legal;
    out.longestPlies = longest;
    if (progress_) progress_(total_, total_);
    return true;
}

}  // namespace

bool generateTable(int id, const TableStore& store, int threads, GeneratedTable& out,
                   const ProgressReport& progress, std::string& failure) {
    Generator generator(id, store, threads, progress);
    return generator.run(out, failure);
}
