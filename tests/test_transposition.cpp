#include <gtest/gtest.h>

#include "driver/engine_state.h"
#include "position/board.h"
#include "position/types.h"
#include "search/transposition.h"

namespace {

constexpr int Open = 30001;

// Two keys sharing the low half (same index for both tables) and differing in the high half.
constexpr uint64_t KeyA = 0x1111111100000123ull;
constexpr uint64_t KeyB = 0x2222222200000123ull;
constexpr uint64_t KeyC = 0x3333333300000123ull;

const Move E2E4 = makeMoveWord(12, 28, 1);
const Move D7D5 = makeMoveWord(51, 35, 1);
const Move G1F3 = makeMoveWord(6, 21, 2);

class TranspositionTest : public ::testing::Test {
   protected:
    void SetUp() override {
        resetEngineState();
        ASSERT_TRUE(allocateTranspositionTable(10));
        ageTable();
    }
    void TearDown() override { releaseTranspositionTable(); }

    static void store(uint64_t key, int side, int alpha, int beta, int score, Move move, int depth, int ply,
                      int mateThreat = 0) {
        pos.hashKey = key;
        storeTable(side, alpha, beta, score, move, depth, ply, mateThreat);
    }
    struct Probe {
        int result;
        int score;
        Move move;
        int mateThreat;
    };
    static Probe probe(uint64_t key, int side, int beta, int depth, int ply) {
        pos.hashKey = key;
        Probe p{-1, -99999, 0xDEAD, -1};
        p.result = probeTable(side, p.score, beta, p.move, depth, ply, p.mateThreat);
        return p;
    }
    static void slots(uint64_t key, int side, const TranspositionEntry*& first,
                      const TranspositionEntry*& second) {
        tableSlots(side, key, &first, &second);
        ASSERT_NE(first, nullptr);
    }
    static uint64_t keyOf(const TranspositionEntry* e) { return uint64_t(e->keyHigh) << 32 | e->keyLow; }
};

TEST_F(TranspositionTest, DeeperCurrentEntryKeepsItsSlotUntilTheTableAges) {
    const TranspositionEntry *first, *second;
    slots(KeyA, 0, first, second);

    store(KeyA, 0, -Open, Open, 50, E2E4, 40, 3);
    store(KeyB, 0, -Open, Open, 20, D7D5, 16, 3);
    EXPECT_EQ(keyOf(first), KeyA);
    EXPECT_EQ(first->depth, 40);
    EXPECT_EQ(first->score, 50);
    EXPECT_EQ(keyOf(second), KeyB);
    EXPECT_EQ(second->depth, 16);
    // Both positions are still found, each in its own table.
    EXPECT_EQ(probe(KeyA, 0, Open, 40, 3).move, E2E4);
    EXPECT_EQ(probe(KeyB, 0, Open, 16, 3).move, D7D5);

    // A new search: the deep entry of the old one loses its protection and is pushed down.
    ageTable();
    store(KeyC, 0, -Open, Open, -5, G1F3, 8, 3);
    EXPECT_EQ(keyOf(first), KeyC);
    EXPECT_EQ(first->depth, 8);
    EXPECT_EQ(first->flags & TableAgeMask, tableAge());
    EXPECT_EQ(keyOf(second), KeyA);
    EXPECT_EQ(second->depth, 40);
    EXPECT_EQ(probe(KeyB, 0, Open, 0, 3).result, ProbeMiss);
}

TEST_F(TranspositionTest, SamePositionIsOverwrittenInPlace) {
    const TranspositionEntry *first, *second;
    slots(KeyA, 0, first, second);
    store(KeyB, 0, -Open, Open, 7, D7D5, 8, 2);
    store(KeyA, 0, -Open, Open, 10, E2E4, 8, 2);  // pushes KeyB into the second table
    ASSERT_EQ(keyOf(second), KeyB);

    store(KeyA, 0, -Open, Open, 30, G1F3, 24, 2);
    EXPECT_EQ(keyOf(first), KeyA);
    EXPECT_EQ(first->depth, 24);
    EXPECT_EQ(first->score, 30);
    EXPECT_EQ(first->move, G1F3);
    EXPECT_EQ(keyOf(second), KeyB);
    EXPECT_EQ(second->move, D7D5);
}

TEST_F(TranspositionTest, MateScoresAreKeptAsDistanceFromTheNode) {
    const TranspositionEntry *first, *second;
    struct Case {
        int score, storePly, stored, probePly, read;
    };
    const Case cases[] = {
        {29992, 5, 29997, 7, 29990},     // mate in 3 plies found at ply 5, met again at ply 7
        {-29992, 5, -29997, 7, -29990},  // being mated, the same way round
        {29801, 4, 29805, 2, 29803},    {29800, 4, 29800, 9, 29800},  // not a mate score: left alone
        {-29800, 4, -29800, 9, -29800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        clearTranspositionTable();
        store(KeyA, 1, -Open, Open, c.score, E2E4, 32, c.storePly);
        slots(KeyA, 1, first, second);
        EXPECT_EQ(first->score, c.stored);
        const Probe p = probe(KeyA, 1, Open, 32, c.probePly);
        EXPECT_EQ(p.result, ProbeExact);
        EXPECT_EQ(p.score, c.read);
        // Too shallow: the stored value comes back unadjusted.
        EXPECT_EQ(probe(KeyA, 1, Open, 40, c.probePly).score, c.stored);
    }
}

TEST_F(TranspositionTest, ProbeResultCodes) {
    // nullMoveR 2: an upper bound from depth >= requested - 24 shows the null move is useless.
    struct Case {
        const char* what;
        int alpha, beta, score, storedDepth;  // stored with window (alpha, beta)
        int probeBeta, probeDepth;
        int result;
    };
    const Case cases[] = {
        {"exact, deep enough", -50, 50, 10, 24, 100, 24, ProbeExact},
        {"exact, deeper than asked", -50, 50, 10, 40, 100, 24, ProbeExact},
        {"lower bound", -50, 50, 60, 24, 100, 16, ProbeLowerBound},
        {"upper bound", -50, 50, -60, 24, 100, 24, ProbeUpperBound},
        {"score equal to alpha is an upper bound", -50, 50, -50, 24, 100, 24, ProbeUpperBound},
        {"score equal to beta is a lower bound", -50, 50, 50, 24, 100, 24, ProbeLowerBound},
        {"exact but too shallow", -50, 50, 10, 16, 100, 24, ProbeMiss},
        {"shallow upper bound below beta", -50, 50, -60, 16, 100, 32, ProbeNullUseless},
        {"shallow upper bound at the null-move limit", -50, 50, -60, 16, 100, 40, ProbeNullUseless},
        {"shallow upper bound, null search deeper", -50, 50, -60, 16, 100, 41, ProbeMiss},
        {"shallow upper bound not below beta", -50, 50, -60, 16, -60, 40, ProbeMiss},
        {"shallow lower bound", -50, 50, 60, 16, 100, 24, ProbeMiss},
        {"depth 0 takes any entry", -50, 50, -60, 0, 100, 0, ProbeUpperBound},
        {"depth 0 takes a shallow exact entry", -50, 50, 10, 6, 100, 0, ProbeExact},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearTranspositionTable();
        store(KeyA, 0, c.alpha, c.beta, c.score, E2E4, c.storedDepth, 3);
        const Probe p = probe(KeyA, 0, c.probeBeta, c.probeDepth, 3);
        EXPECT_EQ(p.result, c.result);
        EXPECT_EQ(p.score, c.score);
        EXPECT_EQ(p.move, E2E4);
    }
}

TEST_F(TranspositionTest, MoveAndMateThreatComeBackWithTheEntry) {
    // The check bit and anything above the move's 21 bits are not kept.
    store(KeyA, 0, -Open, Open, 0, E2E4 | MoveGivesCheck | 0x80000000u, 16, 1, 1);
    Probe p = probe(KeyA, 0, Open, 16, 1);
    EXPECT_EQ(p.move, E2E4);
    EXPECT_EQ(p.mateThreat, TableMateThreat);
    store(KeyB, 0, -Open, Open, 0, 0, 16, 1, 0);  // null-move cut-off: no move
    p = probe(KeyB, 0, Open, 16, 1);
    EXPECT_EQ(p.move, 0u);
    EXPECT_EQ(p.mateThreat, 0);
}

TEST_F(TranspositionTest, SideToMoveSelectsTheIndex) {
    store(KeyA, 0, -Open, Open, 11, E2E4, 16, 1);
    store(KeyA, 1, -Open, Open, 22, D7D5, 16, 1);
    const TranspositionEntry *white, *whiteSecond, *black, *blackSecond;
    slots(KeyA, 0, white, whiteSecond);
    slots(KeyA, 1, black, blackSecond);
    EXPECT_NE(white, black);
    EXPECT_EQ(probe(KeyA, 0, Open, 16, 1).score, 11);
    EXPECT_EQ(probe(KeyA, 1, Open, 16, 1).score, 22);
    // Black's index is the complemented low half: another key lands there for White.
    const uint64_t mirrored = (KeyA & 0xFFFFFFFF00000000ull) | uint32_t(~uint32_t(KeyA));
    const TranspositionEntry *other, *otherSecond;
    slots(mirrored, 0, other, otherSecond);
    EXPECT_EQ(other, black);
    // ...but it needs the full key to match.
    EXPECT_EQ(probe(mirrored, 0, Open, 0, 1).result, ProbeMiss);
}

TEST_F(TranspositionTest, ClearedTableMatchesOnlyTheZeroKey) {
    store(KeyA, 0, -Open, Open, 5, E2E4, 16, 1);
    store(KeyB, 1, -Open, Open, 5, D7D5, 16, 1);
    store(KeyC, 0, -Open, Open, 5, G1F3, 24, 1);
    clearTranspositionTable();
    for (uint64_t key : {KeyA, KeyB, KeyC}) {
        for (int side : {0, 1}) {
            const Probe p = probe(key, side, Open, 0, 1);
            EXPECT_EQ(p.result, ProbeMiss);
            EXPECT_EQ(p.move, 0xDEADu) << "a miss writes nothing";
        }
    }
    // A cleared slot carries key 0 and no bound: the zero key matches it and learns nothing.
    const Probe zero = probe(0, 0, Open, 0, 1);
    EXPECT_EQ(zero.result, ProbeMiss);
    EXPECT_NE(zero.move, 0xDEADu);
}

TEST_F(TranspositionTest, AgeCyclesThroughEightGenerations) {
    const int start = tableAge();
    store(KeyA, 0, -Open, Open, 1, E2E4, 40, 1);
    for (int i = 0; i < 8; ++i) ageTable();
    EXPECT_EQ(tableAge(), start);
    // Eight searches later the old entry looks current again and keeps its slot.
    store(KeyB, 0, -Open, Open, 2, D7D5, 8, 1);
    const TranspositionEntry *first, *second;
    slots(KeyA, 0, first, second);
    EXPECT_EQ(keyOf(first), KeyA);
    EXPECT_EQ(keyOf(second), KeyB);
}

TEST(TranspositionTableAllocation, NoTableMeansEveryProbeMisses) {
    releaseTranspositionTable();
    pos.hashKey = KeyA;
    storeTable(0, -Open, Open, 3, E2E4, 16, 1, 0);
    int score = 0, threat = 0;
    Move move = 0;
    EXPECT_EQ(probeTable(0, score, Open, move, 0, 1, threat), ProbeMiss);
    EXPECT_FALSE(allocateTranspositionTable(40));
    EXPECT_TRUE(allocateTranspositionTable(4));
    releaseTranspositionTable();
}

}  // namespace
