// The generator's byte scale against the probe's, and the tables it makes against an outside
// list of distances.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "egtb/indexing.h"
#include "egtb/probe.h"
#include "tools/tbgen_retro.h"
#include "tools/tbgen_values.h"

namespace {

// Every byte means to the generator what it means to the engine's probe: the same distance in
// plies, a win for the side to move at an odd distance, a loss at an even one.
TEST(GeneratorValues, ByteScaleIsTheProbes) {
    for (int b = -128; b <= 127; ++b) {
        int score = 0;
        const bool answered = tableValueScore(convertStoredByte(b), score);
        EXPECT_EQ(answered, b != NoInformationByte) << b;
        if (!answered) continue;
        const int plies = pliesOfByte(b);
        if (b == DrawByte) {
            EXPECT_EQ(score, 0);
            EXPECT_EQ(outcomeOfByte(b), 0);
            continue;
        }
        EXPECT_EQ(30000 - std::abs(score), plies) << b;
        EXPECT_EQ(score > 0, plies % 2 == 1) << b;
        EXPECT_EQ(byteOfPlies(plies), b) << b;
        EXPECT_EQ(byteOfOutcome(outcomeOfByte(b)), b) << b;
    }
    EXPECT_EQ(pliesOfByte(-128), LongestWinPlies);
    EXPECT_EQ(pliesOfByte(-127), LongestLossPlies);
}

// Backing up through a move: mated now gives mate in one ply, a win in n plies for the
// opponent a loss in n + 1; a draw stays a draw; and the order is a player's.
TEST(GeneratorValues, OutcomeOfAMove) {
    EXPECT_EQ(outcomeOfMove(outcomeOfPlies(0)), outcomeOfPlies(1));
    EXPECT_EQ(outcomeOfMove(outcomeOfPlies(7)), outcomeOfPlies(8));
    EXPECT_EQ(outcomeOfMove(outcomeOfPlies(8)), outcomeOfPlies(9));
    EXPECT_EQ(outcomeOfMove(0), 0);
    EXPECT_EQ(outcomeOfMove(UnknownOutcome), UnknownOutcome);
    EXPECT_GT(outcomeOfPlies(1), outcomeOfPlies(3));
    EXPECT_GT(outcomeOfPlies(3), 0);
    EXPECT_GT(0, outcomeOfPlies(10));
    EXPECT_GT(outcomeOfPlies(10), outcomeOfPlies(2));
}

int squareOf(const std::string& text, size_t at) { return (text[at] - 'a') + 8 * (text[at + 1] - '1'); }

// KRK made in memory from nothing gives every Black-to-move distance of the outside list (and
// needs no other table: its captures leave two bare kings).
TEST(GeneratorValues, KingAndRookAgainstKingFromNothing) {
    initTablebaseIndexing();
    const int krk = tableIdOfName("krk");
    TableStore store;
    GeneratedTable table;
    std::string failure;
    ASSERT_TRUE(generateTable(krk, store, 2, table, nullptr, failure)) << failure;
    ASSERT_EQ(int64_t(table.values[1].size()), tablePositions(krk, 1));
    EXPECT_EQ((table.longestPlies + 1) / 2, 16);
    std::ifstream in(std::string(TORVIK_TEST_DATA) + "/krk_btm_dtm.txt");
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        ASSERT_GE(line.size(), 8u);
        int white[SquareListSize] = {}, black[SquareListSize] = {};
        white[0] = squareOf(line, 0);
        white[16] = squareOf(line, 2);
        black[0] = squareOf(line, 4);
        const char v = line[7];
        // Moves until Black is mated (0: mated now), or D for a draw.
        const int expected = v == 'D' ? DrawByte : byteOfPlies(2 * (v <= '9' ? v - '0' : v - 'a' + 10));
        const uint32_t index = indexFunction[krk][1](white, black, NoEpSquare, 0);
        ASSERT_EQ(table.values[1][index], expected) << line;
        ++checked;
    }
    EXPECT_EQ(checked, 28056);
}

}  // namespace
