#include "search/transposition.h"

#include <cassert>
#include <cstddef>
#include <new>

#include "eval/pawn_hash.h"
#include "platform/large_memory.h"
#include "position/board.h"
#include "position/scores.h"
#include "search/margins.h"
#include "search/search_limits.h"

namespace {

// The two tables interleaved: slot i of the depth-preferred table and slot i of the second
// table side by side in one aligned 32 bytes, so that a probe that misses the first finds the
// second in the same cache line.
struct alignas(32) SlotPair {
    TranspositionEntry depth;
    TranspositionEntry second;
};
static_assert(sizeof(SlotPair) == 32, "two entries, half a cache line");
// The clearing below sees an entry as two words: the key, then move (bits 0-20), depth, score
// (bits 32-47) and flags.
static_assert(offsetof(TranspositionEntry, score) == 12 && offsetof(TranspositionEntry, flags) == 14);

SlotPair* slots = nullptr;
size_t slotBytes = 0;
uint32_t indexMask = 0;
uint16_t currentAge = 0;  // stamped into the flags of every entry this search stores

// The side to move is not in the key: Black looks at the complemented index.
inline uint32_t slotIndex(int side, uint32_t keyLow) { return (side == 0 ? keyLow : ~keyLow) & indexMask; }

inline bool holds(const TranspositionEntry& e, uint32_t keyLow, uint32_t keyHigh) {
    return e.keyLow == keyLow && e.keyHigh == keyHigh;
}

inline void writeEntry(TranspositionEntry& e, uint32_t keyLow, uint32_t keyHigh, uint32_t move, int score,
                       uint16_t flags, int depth) {
    e.keyLow = keyLow;
    e.keyHigh = keyHigh;
    e.move = move;
    e.depth = uint32_t(depth);
    e.score = int16_t(score);
    e.flags = flags;
}

}  // namespace

bool allocateTranspositionTable(int sizeLog2) {
    releaseTranspositionTable();
    // Index is 32 bits of the key: more than 2^32 entries could never be addressed.
    if (sizeLog2 < 0 || sizeLog2 > 32) return false;
    size_t entries = size_t(1) << sizeLog2;
    slotBytes = entries * sizeof(SlotPair);
    slots = static_cast<SlotPair*>(allocateLargeBlock(slotBytes));
    if (!slots || !allocatePawnHashTable()) {
        releaseTranspositionTable();
        return false;
    }
    indexMask = uint32_t(entries - 1);
    // The block comes cleared; clearing again would touch every page up front.
    return true;
}

int tableSizeForMemory(int64_t bytes) {
    // 16 K entries a table: half a megabyte, room for a search of a few seconds.
    constexpr int SmallestSize = 14;
    const int64_t forTables = bytes - int64_t(PawnHashEntries * sizeof(PawnHashEntry));
    int size = SmallestSize;
    while (size < 32 && (int64_t(sizeof(SlotPair)) << (size + 1)) <= forTables) ++size;
    return size;
}

void releaseTranspositionTable() {
    releaseLargeBlock(slots, slotBytes);
    slots = nullptr;
    slotBytes = 0;
    indexMask = 0;
    releasePawnHashTable();
}

void clearTranspositionTable() {
    if (!slots) return;
    // Keys, flags and depth go, move and score stay: each entry's first word is cleared and
    // its second keeps only those two fields, a mask the compiler applies many entries at a time.
    constexpr uint64_t Keep = 0x001FFFFFull | 0xFFFFull << 32;
    using Word [[gnu::may_alias]] = uint64_t;
    Word* words = reinterpret_cast<Word*>(slots);
    const uint64_t count = (uint64_t(indexMask) + 1) * (sizeof(SlotPair) / sizeof(uint64_t));
    for (uint64_t i = 0; i < count; i += 2) {
        words[i] = 0;
        words[i + 1] &= Keep;
    }
}

int probeTable(int side, int& score, int beta, Move& move, int depth, int ply, int& mateThreat) {
    assert(ply >= 0 && ply < MaxPly && depth < 8 * MaxPly);
    if (!slots) return ProbeMiss;
    const uint32_t keyLow = uint32_t(pos.hashKey);
    const uint32_t keyHigh = uint32_t(pos.hashKey >> 32);
    const uint32_t i = slotIndex(side, keyLow);
    const TranspositionEntry* e = &slots[i].depth;
    if (!holds(*e, keyLow, keyHigh)) {
        e = &slots[i].second;
        if (!holds(*e, keyLow, keyHigh)) return ProbeMiss;
    }
    move = e->move;
    mateThreat = e->flags & TableMateThreat;
    const int raw = e->score;
    const int entryDepth = int(e->depth);
    score = raw;

    int result = ProbeMiss;
    // An upper bound below beta from a search as deep as the null move's says it cannot cut.
    if ((e->flags & TableUpperBound) && depth - nullMoveReduction(searchLimits.nullMoveR) <= entryDepth &&
        raw < beta)
        result = ProbeNullUseless;
    if (entryDepth < depth) return result;

    // A mate stored as a distance from its node becomes one from the root again.
    if (raw > MateBound)
        score = raw - ply;
    else if (raw < -MateBound)
        score = raw + ply;
    if (e->flags & TableExactBound) return ProbeExact;
    if (e->flags & TableLowerBound) return ProbeLowerBound;
    if (e->flags & TableUpperBound) return ProbeUpperBound;
    return result;
}

void prefetchTable(int side) {
    if (!slots) return;
    __builtin_prefetch(&slots[slotIndex(side, uint32_t(pos.hashKey))]);
}

void storeTable(int side, int alpha, int beta, int score, Move move, int depth, int ply, int mateThreat) {
    assert(ply >= 0 && ply < MaxPly);
    assert(alpha < beta && score >= -ScoreInfinity && score <= ScoreInfinity);
    assert(depth < 8 * MaxPly);
    if (!slots) return;
    uint16_t flags = currentAge;
    if (score <= alpha)
        flags |= TableUpperBound;
    else if (score >= beta)
        flags |= TableLowerBound;
    else
        flags |= TableExactBound;
    if (mateThreat) flags |= TableMateThreat;

    // Mate scores are kept as distances from this node, so they read right from any ply.
    if (score > MateBound)
        score += ply;
    else if (score < -MateBound)
        score -= ply;
    // The move's 21 bits, without the check bit.
    move &= 0x1FFFFF;
    const int storedDepth = depth < 0 ? 0 : depth > TableMaxDepth ? TableMaxDepth : depth;

    const uint32_t keyLow = uint32_t(pos.hashKey);
    const uint32_t keyHigh = uint32_t(pos.hashKey >> 32);
    const uint32_t i = slotIndex(side, keyLow);
    TranspositionEntry& first = slots[i].depth;
    TranspositionEntry& second = slots[i].second;

    // A deeper entry of this search keeps the first slot and the new one goes to the second;
    // otherwise the new one takes the first, and what stood there, if another position, moves down.
    if ((first.flags & TableAgeMask) == currentAge && int(first.depth) > storedDepth) {
        writeEntry(second, keyLow, keyHigh, move, score, flags, storedDepth);
        return;
    }
    if (!holds(first, keyLow, keyHigh)) second = first;
    writeEntry(first, keyLow, keyHigh, move, score, flags, storedDepth);
}

void ageTable() { currentAge = uint16_t((currentAge + 1) & TableAgeMask); }

int tableAge() { return currentAge; }

void tableSlots(int side, uint64_t key, const TranspositionEntry** depthSlot,
                const TranspositionEntry** secondSlot) {
    if (!slots) {
        *depthSlot = *secondSlot = nullptr;
        return;
    }
    const uint32_t i = slotIndex(side, uint32_t(key));
    *depthSlot = &slots[i].depth;
    *secondSlot = &slots[i].second;
}
