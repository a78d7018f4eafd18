// Tablebases written by torvik-tbgen from the Gaviota oracle, raw and compressed by torvik-emd,
// read back through the probe and compared with outside distance-to-mate lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "egtb/indexing.h"
#include "egtb/probe.h"
#include "egtb/registry.h"
#include "position/board.h"
#include "support/egtb_tables.h"
#include "support/engine_process.h"
#include "support/fixtures.h"

namespace {

int squareOf(const std::string& text, size_t at) { return (text[at] - 'a') + 8 * (text[at + 1] - '1'); }

// The score the probe gives for a distance in moves: +N mates, -N is mated, 0 draw.
int scoreOfDistance(int moves) {
    return moves > 0 ? 30000 - (2 * moves - 1) : moves < 0 ? -30000 - 2 * moves : 0;
}

// Each test runs on the raw tables and on those compressed by torvik-emd.
class OracleTables : public ::testing::TestWithParam<TableFolder> {
   protected:
    static void SetUpTestSuite() { initTablebaseIndexing(); }
    void SetUp() override {
        if (dir().empty()) GTEST_SKIP() << "torvik-tbgen is not built here";
        ASSERT_EQ(registerTablebases(dir().c_str(), 4 << 20).failure, "");
    }
    void TearDown() override { registerTablebases("", 0); }
    std::string dir() const { return generatedTablesDir(GetParam()); }
};

// Every Black-to-move KRK position of the list, and the same position with the colours
// exchanged (Black has the rook, ranks mirrored, White to move).
TEST_P(OracleTables, KingAndRookAgainstKing) {
    std::ifstream in(std::string(TORVIK_TEST_DATA) + "/krk_btm_dtm.txt");
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        ASSERT_GE(line.size(), 8u);
        const char v = line[7];
        // Moves until Black is mated (0: mated now), or D for a draw.
        const int expected = v == 'D' ? 0 : -30000 + 2 * (v <= '9' ? v - '0' : v - 'a' + 10);
        int white[SquareListSize] = {}, black[SquareListSize] = {};
        white[0] = squareOf(line, 0);
        white[16] = squareOf(line, 2);
        black[0] = squareOf(line, 4);
        const int counts[10] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
        int score = 12345;
        ASSERT_EQ(probeTable(counts, white, black, Black, 0, score), 1) << line;
        ASSERT_EQ(score, expected) << line;

        int mirroredWhite[SquareListSize] = {}, mirroredBlack[SquareListSize] = {};
        mirroredBlack[0] = white[0] ^ 56;
        mirroredBlack[16] = white[16] ^ 56;
        mirroredWhite[0] = black[0] ^ 56;
        const int exchanged[10] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
        int other = 12345;
        ASSERT_EQ(probeTable(exchanged, mirroredWhite, mirroredBlack, White, 0, other), 1) << line;
        ASSERT_EQ(other, score) << line;
        ++checked;
    }
    EXPECT_EQ(checked, 28056);
}

// An EPD line's position and its colour-exchanged mirror.
std::string mirroredFen(const std::string& fen) {
    std::istringstream in(fen);
    std::string board, side;
    in >> board >> side;
    std::string ranks[8];
    int r = 0;
    for (char c : board) {
        if (c == '/')
            ++r;
        else
            ranks[r] +=
                char(std::isalpha(static_cast<unsigned char>(c))
                         ? (std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c))
                         : c);
    }
    std::string out;
    for (int i = 7; i >= 0; --i) out += ranks[i] + (i > 0 ? "/" : "");
    return out + (side == "w" ? " b - -" : " w - -");
}

// The table of an EPD board: its men listed strongest side first, queens to pawns.
std::string tableNameOfBoard(const std::string& board) {
    std::string men[2] = {"k", "k"};
    for (const char type : std::string("qrbnp"))
        for (char c : board) {
            if (c == std::toupper(type)) men[0] += type;
            if (c == type) men[1] += type;
        }
    return tableIdOfName((men[0] + men[1]).c_str()) ? men[0] + men[1] : men[1] + men[0];
}

// A capture en passant is possible on the line's square.
bool epCapturePossible(const std::string& board, const std::string& side, const std::string& ep) {
    if (ep == "-") return false;
    char grid[8][8] = {};
    int rank = 7, file = 0;
    for (char c : board) {
        if (c == '/') {
            --rank;
            file = 0;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            file += c - '0';
        } else {
            grid[rank][file++] = c;
        }
    }
    const int epFile = ep[0] - 'a', pawnRank = side == "w" ? 4 : 3;
    const char pawn = side == "w" ? 'P' : 'p';
    return (epFile > 0 && grid[pawnRank][epFile - 1] == pawn) ||
           (epFile < 7 && grid[pawnRank][epFile + 1] == pawn);
}

struct SuiteTally {
    int checked = 0, skipped = 0, absent = 0;
};

// Every line of a suite of distances to mate (`dm N`) whose table is in the registered folder,
// on the search's scale, and its mirror. A line with a capture en passant is probed as if there
// were none: its value is that of the same position without the square, where the suite has it.
SuiteTally checkSuite(const std::string& suite, const std::string& folder) {
    std::ifstream in(suite);
    std::string line;
    std::map<std::string, int> withoutEp;
    struct Line {
        std::string fen, key, table;
        int dm;
        bool epCapture;
    };
    std::vector<Line> lines;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string board, side, castling, ep, op;
        int dm = 0;
        if (!(words >> board >> side >> castling >> ep >> op >> dm) || op != "dm") continue;
        const std::string key = board + " " + side;
        if (ep == "-") withoutEp[key] = dm;
        lines.push_back({board + " " + side + " " + castling + " " + ep, key, tableNameOfBoard(board), dm,
                         epCapturePossible(board, side, ep)});
    }
    SuiteTally tally;
    for (const Line& l : lines) {
        if (!tablePresentIn(folder, l.table.c_str())) {
            ++tally.absent;
            continue;
        }
        int expected = l.dm;
        if (l.epCapture) {
            if (!withoutEp.count(l.key)) {
                ++tally.skipped;
                continue;
            }
            expected = withoutEp[l.key];
        }
        setPositionFromFen(l.fen.c_str());
        int score = 12345;
        if (!probeTablebase(score, game.sideToMove)) {
            ADD_FAILURE() << "not found: " << l.fen;
            continue;
        }
        EXPECT_EQ(score, scoreOfDistance(expected)) << l.fen;
        setPositionFromFen(mirroredFen(l.fen).c_str());
        int mirrored = 12345;
        EXPECT_EQ(probeTablebase(mirrored, game.sideToMove), 1) << mirroredFen(l.fen);
        EXPECT_EQ(mirrored, score) << mirroredFen(l.fen);
        ++tally.checked;
    }
    return tally;
}

// Every 3- and 4-man line of the suite whose table is in the folder.
TEST_P(OracleTables, EndgameSuite) {
    // Only the 3-man tables may have been written; a part are compressed.
    const SuiteTally tally = checkSuite(std::string(TORVIK_TEST_DATA) + "/endgame-dm-4.epd", dir());
    std::printf("endgame suite (%s): %d lines agree, %d without a value to compare, %d without their table\n",
                tableFolderName(GetParam()), tally.checked, tally.skipped, tally.absent);
    EXPECT_GT(tally.checked, 0);
    EXPECT_EQ(tally.checked + tally.skipped + tally.absent, 48);
    // The raw folder holds every table of the suite unless only the 3-man ones were written.
    if (GetParam() == TableFolder::Raw && tablePresentIn(dir(), "kbnk")) {
        EXPECT_EQ(tally.absent, 0);
        EXPECT_EQ(tally.skipped, 1);
    }
}

// The five-man lines of the suite (the longest mates of many tables, and two positions that
// differ only by an en-passant right) on the five-man tables made by torvik-tbgen, in the folder
// TORVIK_FIVE_MAN_TABLES names (the set made by bench/tbgen_set.sh, its smaller tables
// with it); the lines whose table is not there yet are counted apart. Skipped without the
// folder.
TEST(OracleFiveMen, EndgameSuite) {
    const char* folder = std::getenv("TORVIK_FIVE_MAN_TABLES");
    if (!folder) GTEST_SKIP() << "TORVIK_FIVE_MAN_TABLES is not set";
    initTablebaseIndexing();
    ASSERT_EQ(registerTablebases(folder, 16 << 20).failure, "");
    const SuiteTally tally = checkSuite(std::string(TORVIK_TEST_DATA) + "/endgame-dm-5.epd", folder);
    std::printf("five-man suite: %d lines agree, %d without a value to compare, %d without their table\n",
                tally.checked, tally.skipped, tally.absent);
    registerTablebases("", 0);
    EXPECT_GT(tally.checked, 0);
    EXPECT_EQ(tally.checked + tally.skipped + tally.absent, 27);
}

// Torvik4.ini naming the folder registers the tables: the start-up line gives the largest
// number of men.
TEST_P(OracleTables, StartUpLine) {
    const std::string work = makeTempDir();
    std::ofstream(work + "/Torvik4.ini") << "[Endgame]\nPath=" << dir() << "\n";
    EngineRun run = runEngine("quit\n", {"xboard"}, work);
    EXPECT_EQ(run.exitStatus, 0);
    const int men = tablePresentIn(dir(), "kbnk") ? 4 : 3;
    EXPECT_NE(
        run.output.find("Base de donnée des finales " + std::to_string(men) + " pièces (" + dir() + ")\n"),
        std::string::npos)
        << run.output;
}

INSTANTIATE_TEST_SUITE_P(TablebaseFolders, OracleTables,
                         ::testing::Values(TableFolder::Raw, TableFolder::Compressed), tableFolderTestName);

// The block cache over a compressed table: with one slot, a walk that jumps from block to
// block decodes a block again at almost every step, and every value still agrees with a
// cache that holds the whole table and with the raw file.
TEST(TablebaseCache, OneSlotOverACompressedTable) {
    const std::string packed = generatedTablesDir(TableFolder::Compressed);
    if (packed.empty()) GTEST_SKIP() << "torvik-tbgen is not built here";
    initTablebaseIndexing();
    const char* name = tablePresentIn(packed, "kbnk") ? "kbnk" : "kpk";
    const int id = tableIdOfName(name), side = 1;
    std::ifstream in(generatedTablesDir(TableFolder::Raw) + "/" + name + ".nbb", std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(int64_t(raw.size()), tablePositions(id, side));

    const uint32_t size = uint32_t(raw.size()), steps = 40000;
    std::vector<uint32_t> walk(steps);
    for (uint32_t i = 0; i < steps; ++i) walk[i] = uint32_t((uint64_t(i) * 104729 + i / 3) % size);
    std::vector<int> large(steps);
    ASSERT_EQ(registerTablebases(packed.c_str(), 64 << 20).failure, "");
    ASSERT_TRUE(tableRegistered(id, side));
    for (uint32_t i = 0; i < steps; ++i) large[i] = readTableValue(id, side, walk[i]);

    ASSERT_EQ(registerTablebases(packed.c_str(), 8260).failure, "");
    ASSERT_EQ(tablebaseCacheSlots(), 1);
    int differing = 0;
    for (uint32_t i = 0; i < steps; ++i) {
        const int value = readTableValue(id, side, walk[i]);
        if (value != large[i] || value != int(int8_t(raw[walk[i]]))) ++differing;
    }
    EXPECT_EQ(differing, 0) << name;
    EXPECT_TRUE(tableRegistered(id, side));
    registerTablebases("", 0);
}

}  // namespace
