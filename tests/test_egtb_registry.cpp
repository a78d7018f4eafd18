// Registration of tablebase files, the block cache and the probe's value scale, on files made
// here with known bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "egtb/block_writer.h"
#include "egtb/indexing.h"
#include "egtb/probe.h"
#include "egtb/registry.h"
#include "support/engine_process.h"

namespace {

const int Kpk = 1, Krk = 4, Kbnk = 25, Kppkp = 36;

// A table file whose byte at index i is pattern(i), or of any length given.
void writeTable(const std::string& path, int64_t length, int (*pattern)(int64_t)) {
    std::vector<char> bytes(static_cast<size_t>(length));
    for (int64_t i = 0; i < length; ++i) bytes[size_t(i)] = char(pattern(i));
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

int ones(int64_t) { return 1; }
int twos(int64_t) { return 2; }
int zeros(int64_t) { return 0; }
int unknown(int64_t) { return 127; }
int blockNumber(int64_t i) { return int(i >> 13) + 10; }
int blockNumberPlus50(int64_t i) { return int(i >> 13) + 60; }

class TablebaseRegistry : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { initTablebaseIndexing(); }
    void TearDown() override { registerTablebases("", 0); }
    std::string kpkPath(const std::string& dir) const { return dir + "/kpk.nbw"; }
};

// Directories are tried in order and the first that holds a table wins; "," and ";" both
// separate them; the answer is the largest number of men.
TEST_F(TablebaseRegistry, DirectoriesInOrder) {
    const std::string a = makeTempDir(), b = makeTempDir();
    writeTable(a + "/kpk.nbw", tablePositions(Kpk, 0), ones);
    writeTable(b + "/kpk.nbw", tablePositions(Kpk, 0), twos);
    writeTable(b + "/kbnk.nbb", tablePositions(Kbnk, 1), twos);
    // Blanks around a folder, as a user types "a; b", are not part of its name.
    for (const std::string separator : {";", ",", "; ", " , "}) {
        EXPECT_EQ(registerTablebases((a + separator + b).c_str(), 1 << 20), 4) << separator;
        EXPECT_EQ(std::string(registeredTablePath(Kpk, 0)), a + "/kpk.nbw");
        EXPECT_EQ(readTableValue(Kpk, 0, 0), 1);
        EXPECT_TRUE(tableRegistered(Kbnk, 1));
        EXPECT_FALSE(tableRegistered(Kbnk, 0));
        EXPECT_FALSE(tableRegistered(Kpk, 1));
    }
    EXPECT_EQ(registerTablebases(a.c_str(), 1 << 20), 3);
    EXPECT_EQ(registerTablebases((a + "/none").c_str(), 1 << 20), 0);
}

// A cache one byte short of a slot has none and answers 127 without giving the table up; one
// slot serves every read, each miss evicting it; below 32 bytes there is no cache at all.
TEST_F(TablebaseRegistry, CacheSizes) {
    const std::string dir = makeTempDir();
    writeTable(kpkPath(dir), tablePositions(Kpk, 0), blockNumber);
    for (int64_t bytes : {int64_t(0), int64_t(31), int64_t(8259)}) {
        registerTablebases(dir.c_str(), bytes);
        EXPECT_EQ(tablebaseCacheSlots(), 0);
        EXPECT_EQ(readTableValue(Kpk, 0, 100), 127);
        EXPECT_TRUE(tableRegistered(Kpk, 0));
    }
    registerTablebases(dir.c_str(), 8260);
    EXPECT_EQ(tablebaseCacheSlots(), 1);
    for (uint32_t index : {0u, 8192u, 5u, 81663u, 8191u, 16384u})
        EXPECT_EQ(readTableValue(Kpk, 0, index), int(index >> 13) + 10) << index;
    EXPECT_EQ(readTableValue(Kpk, 0, 81664u), 127);  // past the end
    registerTablebases(dir.c_str(), 10 * 8260 - 1);
    EXPECT_EQ(tablebaseCacheSlots(), 9);
}

// The least recently used block leaves first: blocks still cached keep the bytes they were
// read with after the file changes, blocks read again show the new bytes.
TEST_F(TablebaseRegistry, LeastRecentlyUsedLeavesFirst) {
    const std::string dir = makeTempDir();
    writeTable(kpkPath(dir), tablePositions(Kpk, 0), blockNumber);
    registerTablebases(dir.c_str(), 2 * 8260);
    EXPECT_EQ(readTableValue(Kpk, 0, 0), 10);
    EXPECT_EQ(readTableValue(Kpk, 0, 8192), 11);
    writeTable(kpkPath(dir), tablePositions(Kpk, 0), blockNumberPlus50);
    EXPECT_EQ(readTableValue(Kpk, 0, 1), 10);      // hit: block 0 is now the newest
    EXPECT_EQ(readTableValue(Kpk, 0, 16384), 62);  // miss: block 1 leaves
    EXPECT_EQ(readTableValue(Kpk, 0, 8193), 61);   // miss: block 0 leaves
    EXPECT_EQ(readTableValue(Kpk, 0, 2), 60);
}

// A file that disappears after start-up unregisters its table at the first miss; a file that
// shrinks fails its read the same way.
TEST_F(TablebaseRegistry, FileGoneAfterStartUp) {
    const std::string dir = makeTempDir();
    writeTable(kpkPath(dir), tablePositions(Kpk, 0), ones);
    writeTable(dir + "/kpk.nbb", tablePositions(Kpk, 1), ones);
    registerTablebases(dir.c_str(), 1 << 20);
    ASSERT_EQ(std::remove(kpkPath(dir).c_str()), 0);
    EXPECT_EQ(readTableValue(Kpk, 0, 0), 127);
    EXPECT_FALSE(tableRegistered(Kpk, 0));
    writeTable(kpkPath(dir), tablePositions(Kpk, 0), ones);
    EXPECT_EQ(readTableValue(Kpk, 0, 0), 127);
    EXPECT_EQ(readTableValue(Kpk, 1, 0), 1);

    writeTable(dir + "/kpk.nbb", 100, ones);
    EXPECT_EQ(readTableValue(Kpk, 1, 9000), 127);
    EXPECT_FALSE(tableRegistered(Kpk, 1));
}

// Bytes to scores: draws, mates for and against the side to move, no information.
TEST_F(TablebaseRegistry, ValueScale) {
    struct Case {
        int stored, value;
    };
    for (const Case c : {Case{0, 0}, Case{1, 32641}, Case{126, 32766}, Case{127, 32767}, Case{-1, -32641},
                         Case{-126, -32766}, Case{-127, -32640}, Case{-128, 32640}})
        EXPECT_EQ(convertStoredByte(c.stored), c.value) << c.stored;
    // Known faulty entries of kppkp with Black to move are mended without a file.
    EXPECT_EQ(convertTableValue(Kppkp, 1, 56802428), -32639);
    EXPECT_EQ(convertTableValue(Kppkp, 1, 71071628), -32639);
    EXPECT_EQ(convertTableValue(Kppkp, 1, 56802429), 32767);
    EXPECT_EQ(convertTableValue(Kppkp, 0, 56802428), 32767);
}

// A stored 0 is a found draw, a stored 127 is not found; material with no table, or more men
// than any table holds, is not found.
TEST_F(TablebaseRegistry, ProbeAnswers) {
    const std::string dir = makeTempDir();
    writeTable(dir + "/krk.nbw", tablePositions(Krk, 0), zeros);
    writeTable(dir + "/krk.nbb", tablePositions(Krk, 1), unknown);
    registerTablebases(dir.c_str(), 1 << 20);
    int counts[10] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    int white[SquareListSize] = {4, 0}, black[SquareListSize] = {60};
    white[16] = 0;  // rook a1
    int score = 99;
    EXPECT_EQ(probeTable(counts, white, black, 0, 0, score), 1);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(probeTable(counts, white, black, 1, 0, score), 0);
    // Black's rook: the table with colours exchanged, the other side's file.
    int swapped[10] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(probeTable(swapped, black, white, 1, 0, score), 1);
    EXPECT_EQ(probeTable(swapped, black, white, 0, 0, score), 0);
    int noTable[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(probeTable(noTable, white, black, 0, 0, score), 0);
    int sixMen[10] = {0, 0, 0, 2, 0, 0, 0, 0, 2, 0};
    EXPECT_EQ(probeTable(sixMen, white, black, 0, 0, score), 0);
}

// Start-up: tables found give the line with the largest number of men; a file of the wrong
// size stops the engine with its message; a compressed file is found by its third name, and
// one whose blocks decode to the wrong length, or that is cut short, stops the engine too.
struct StartUpCase {
    const char* name;
    const char* file;
    int64_t length;  // -1: the table's own size
    std::string expected;
    int exitStatus;
    bool compressed = false;  // the file holds a table of `length` bytes compressed by our writer
    int64_t kept = 0;         // of that file: 0 all, > 0 its first bytes, < 0 all but its last bytes
};

// A table of length bytes compressed, with the end cut as the case says.
void writeCompressedTable(const std::string& path, int64_t length, int64_t kept) {
    std::vector<uint8_t> table(static_cast<size_t>(length)), packed;
    for (int64_t i = 0; i < length; ++i) table[size_t(i)] = uint8_t(i % 251 % 17);
    ASSERT_TRUE(compressTable(table.data(), table.size(), packed, nullptr));
    const int64_t size = kept == 0 ? int64_t(packed.size()) : kept > 0 ? kept : int64_t(packed.size()) + kept;
    ASSERT_LE(size, int64_t(packed.size()));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.data()), std::streamsize(size));
}

void PrintTo(const StartUpCase& c, std::ostream* os) { *os << c.name; }

class TablebaseStartUp : public ::testing::TestWithParam<StartUpCase> {};

TEST_P(TablebaseStartUp, MessagesAndStatus) {
    initTablebaseIndexing();
    const StartUpCase& c = GetParam();
    const std::string dir = makeTempDir(), tables = makeTempDir();
    int64_t length = c.length;
    if (length < 0) length = tablePositions(Kbnk, 0);
    if (c.compressed)
        writeCompressedTable(tables + "/" + c.file, length, c.kept);
    else
        writeTable(tables + "/" + c.file, length, zeros);
    std::ofstream(dir + "/Torvik4.ini") << "[Endgame]\nPath=" << tables << "\nCacheSizeMb=2\n";
    EngineRun run = runEngine("quit\n", {"xboard"}, dir);
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.output;
    std::string expected = c.expected;
    const size_t at = expected.find("DIR");
    if (at != std::string::npos) expected.replace(at, 3, tables);
    EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Files, TablebaseStartUp,
    ::testing::Values(
        StartUpCase{"Found", "kbnk.nbw", -1, "Base de donnée des finales 4 pièces (DIR)\n", 0},
        StartUpCase{"OneByteShort", "kpk.nbw", 81663, "*** DIR/kpk.nbw corrupted\n", 1},
        StartUpCase{"OneByteLong", "kpk.nbb", 84013, "*** DIR/kpk.nbb corrupted\n", 1},
        StartUpCase{"Empty", "krk.nbw", 0, "*** DIR/krk.nbw corrupted\n", 1},
        StartUpCase{"ThirdName", "kbnknbw.emd", 100, "*** Unable to read DIR/kbnknbw.emd - ", 1},
        StartUpCase{"SecondName", "kbnk.nbb.emd", 100, "*** Unable to read DIR/kbnk.nbb.emd - ", 1},
        StartUpCase{"CompressedFound", "kpk.nbw.emd", 81664, "Base de donnée des finales 3 pièces (DIR)\n", 0,
                    true},
        StartUpCase{"CompressedThirdNameFound", "kpknbb.emd", 84012,
                    "Base de donnée des finales 3 pièces (DIR)\n", 0, true},
        StartUpCase{"CompressedOneByteShort", "kpk.nbw.emd", 81663, "*** DIR/kpk.nbw.emd corrupted\n", 1,
                    true},
        StartUpCase{"CompressedOneByteLong", "kpknbb.emd", 84013, "*** DIR/kpknbb.emd corrupted\n", 1, true},
        StartUpCase{"CompressedOneBlockLong", "krk.nbb.emd", 28644 + 8192, "*** DIR/krk.nbb.emd corrupted\n",
                    1, true},
        StartUpCase{"CompressedLastByteCut", "kpk.nbw.emd", 81664,
                    "*** Unable to read DIR/kpk.nbw.emd - file broken\n", 1, true, -1},
        StartUpCase{"CompressedThirdNameCut", "kpknbb.emd", 84012,
                    "*** Unable to read DIR/kpknbb.emd - file broken\n", 1, true, -100},
        // A header that stops short is a failed header read, which the format reports as out of memory.
        StartUpCase{"CompressedHeaderCut", "kpk.nbw.emd", 81664,
                    "*** Unable to read DIR/kpk.nbw.emd - out of memory\n", 1, true, 100}),
    [](const ::testing::TestParamInfo<StartUpCase>& p) { return std::string(p.param.name); });

}  // namespace
