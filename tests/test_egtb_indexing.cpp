// Table sizes and position indices of the endgame tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "egtb/indexing.h"

namespace {

class TablebaseIndexing : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { initTablebaseIndexing(); }
};

// The sizes of the public tables that their files give away.
TEST_F(TablebaseIndexing, KnownSizes) {
    struct Row {
        const char* name;
        int64_t white, black;
    };
    const Row rows[] = {{"kpk", 81664, 84012},        {"kpkp", 3863492, 3863492},
                        {"kppk", 1806671, 1912372},   {"kbnk", 1550620, 1747284},
                        {"kqqk", 698739, 873642},     {"kppkp", 84219361, 89391280},
                        {"kqqkq", 41944320, 46912050}};
    for (const Row& r : rows) {
        const int id = tableIdOfName(r.name);
        ASSERT_NE(id, 0) << r.name;
        EXPECT_EQ(tablePositions(id, 0), r.white) << r.name;
        EXPECT_EQ(tablePositions(id, 1), r.black) << r.name;
    }
}

// Tables whose two files are byte for byte the same have equal sides.
TEST_F(TablebaseIndexing, SymmetricTablesHaveEqualSides) {
    for (const char* name : {"knkn", "kbkb", "krkr", "kqkq", "kpkp"}) {
        const int id = tableIdOfName(name);
        EXPECT_EQ(tablePositions(id, 0), tablePositions(id, 1)) << name;
    }
}

// Squares the kings may not share with the side to move's attacks, by plain geometry.
bool attacks(int type, int colour, int from, int to, uint64_t occupied) {
    const int df = (to & 7) - (from & 7), dr = (to >> 3) - (from >> 3);
    switch (type) {
        case 1:
            return dr == (colour == 0 ? 1 : -1) && (df == 1 || df == -1);
        case 2:
            return df * df + dr * dr == 5;
        case 6:
            return df * df + dr * dr <= 2;
        default:
            break;
    }
    const bool straight = df == 0 || dr == 0, diagonal = df == dr || df == -dr;
    if (!((type == 3 && diagonal) || (type == 4 && straight) || (type == 5 && (straight || diagonal))))
        return false;
    const int step = (dr > 0 ? 8 : dr < 0 ? -8 : 0) + (df > 0 ? 1 : df < 0 ? -1 : 0);
    for (int s = from + step; s != to; s += step)
        if (occupied >> s & 1) return false;
    return true;
}

// One position of a table: kings and men with their colours, in the table's colours.
struct Placement {
    int kings[2];
    int squares[3], types[3], colours[3];
    int count;
};

bool isLegal(const Placement& p, int side) {
    uint64_t occupied = (1ull << p.kings[0]) | (1ull << p.kings[1]);
    for (int i = 0; i < p.count; ++i) {
        if (occupied >> p.squares[i] & 1) return false;
        if (p.types[i] == 1 && (p.squares[i] < 8 || p.squares[i] > 55)) return false;
        occupied |= 1ull << p.squares[i];
    }
    if (attacks(6, side, p.kings[side], p.kings[side ^ 1], occupied)) return false;
    for (int i = 0; i < p.count; ++i)
        if (p.colours[i] == side && attacks(p.types[i], side, p.squares[i], p.kings[side ^ 1], occupied))
            return false;
    return true;
}

uint32_t indexOfPlacement(int id, int side, const Placement& p) {
    int lists[2][SquareListSize] = {};
    int used[2][6] = {};
    lists[0][0] = p.kings[0];
    lists[1][0] = p.kings[1];
    // Men of one type in increasing square order, as the probe lists them.
    int order[3] = {0, 1, 2};
    for (int i = 1; i < p.count; ++i)
        for (int j = i; j > 0 && p.squares[order[j]] < p.squares[order[j - 1]]; --j)
            std::swap(order[j], order[j - 1]);
    for (int k = 0; k < p.count; ++k) {
        const int i = order[k];
        lists[p.colours[i]][4 * p.types[i] + used[p.colours[i]][p.types[i]]++] = p.squares[i];
    }
    return indexFunction[id][side](lists[0], lists[1], NoEpSquare, 0);
}

int fileMirror(int s) { return s ^ 7; }
int rankMirror(int s) { return s ^ 56; }
int diagonalMirror(int s) { return (s & 7) << 3 | s >> 3; }

Placement mapped(const Placement& p, int (*g)(int)) {
    Placement q = p;
    q.kings[0] = g(p.kings[0]);
    q.kings[1] = g(p.kings[1]);
    for (int i = 0; i < p.count; ++i) q.squares[i] = g(p.squares[i]);
    return q;
}

// A code of the position that does not depend on the order of alike men.
uint64_t codeOf(const Placement& p) {
    uint64_t men[3];
    for (int i = 0; i < p.count; ++i)
        men[i] = uint64_t(p.squares[i]) | uint64_t(p.types[i] * 2 + p.colours[i]) << 6;
    for (int i = 1; i < p.count; ++i)
        for (int j = i; j > 0 && men[j] < men[j - 1]; --j) std::swap(men[j], men[j - 1]);
    uint64_t code = uint64_t(p.kings[0]) << 6 | uint64_t(p.kings[1]);
    for (int i = 0; i < p.count; ++i) code = code << 10 | men[i];
    return code;
}

// The smallest code over the table's symmetries: file mirror with pawns, all eight without.
uint64_t classOf(const Placement& p, bool pawnful) {
    uint64_t best = ~0ull;
    for (int g = 0; g < (pawnful ? 2 : 8); ++g) {
        Placement q = p;
        if (g & 1) q = mapped(q, fileMirror);
        if (g & 2) q = mapped(q, rankMirror);
        if (g & 4) q = mapped(q, diagonalMirror);
        best = std::min(best, codeOf(q));
    }
    return best;
}

bool onOneLongDiagonal(int a, int b) {
    return ((a & 7) == (a >> 3) && (b & 7) == (b >> 3)) ||
           ((a & 7) + (a >> 3) == 7 && (b & 7) + (b >> 3) == 7);
}

// Walks every legal position of a table with both sides to move: every index lies below the
// size, the last legal position ends the table, positions equal under the table's symmetries
// share an index, and positions that are not never do. Without pawns, positions with both
// kings on one long diagonal are stored twice (once each side of it): the diagonal reflection
// is the one symmetry not folded there.
void walkTable(const char* name) {
    const int id = tableIdOfName(name);
    ASSERT_NE(id, 0) << name;
    int counts[10];
    tableMaterial(id, counts);
    Placement p{};
    bool pawnful = false;
    for (int c = 0; c < 2; ++c)
        for (int t = 1; t <= 5; ++t)
            for (int k = 0; k < counts[5 * c + t - 1]; ++k) {
                p.types[p.count] = t;
                p.colours[p.count++] = c;
                pawnful |= t == 1;
            }
    for (int side = 0; side < 2; ++side) {
        const int64_t size = tablePositions(id, side);
        std::vector<uint64_t> classAt(size_t(size), ~0ull);
        int64_t largest = -1, failures = 0;
        const int total = 2 + p.count;
        for (int64_t code = 0; code < (int64_t(1) << (6 * total)) && failures < 5; ++code) {
            p.kings[0] = int(code & 63);
            p.kings[1] = int(code >> 6 & 63);
            for (int i = 0; i < p.count; ++i) p.squares[i] = int(code >> (12 + 6 * i) & 63);
            if (!isLegal(p, side)) continue;
            const uint32_t index = indexOfPlacement(id, side, p);
            if (int64_t(index) >= size) {
                ADD_FAILURE() << name << " side " << side << " index " << index << " of " << size;
                ++failures;
                continue;
            }
            largest = std::max<int64_t>(largest, index);
            const uint64_t cls = classOf(p, pawnful);
            if (classAt[index] != ~0ull && classAt[index] != cls) {
                ADD_FAILURE() << name << " side " << side << ": two different positions at " << index;
                ++failures;
            }
            classAt[index] = cls;
            bool same = indexOfPlacement(id, side, mapped(p, fileMirror)) == index;
            if (!pawnful) {
                same = same && indexOfPlacement(id, side, mapped(p, rankMirror)) == index;
                if (!onOneLongDiagonal(p.kings[0], p.kings[1]))
                    same = same && indexOfPlacement(id, side, mapped(p, diagonalMirror)) == index;
            }
            if (!same) {
                ADD_FAILURE() << name << " side " << side << ": a mirrored position moves from " << index;
                ++failures;
            }
        }
        EXPECT_EQ(largest + 1, size) << name << " side " << side;
    }
}

TEST_F(TablebaseIndexing, WalkThreeManTables) {
    for (const char* name : {"kpk", "knk", "kbk", "krk", "kqk"}) walkTable(name);
}

#ifndef TORVIK_SANITIZED
// One four-man table of each shape: two different men without pawns, two pawns, two alike
// men without pawns, a man on each side with a pawn.
TEST_F(TablebaseIndexing, WalkFourManTables) {
    for (const char* name : {"kbnk", "kppk", "knnk", "krkp"}) walkTable(name);
}
#endif

// Every index that stands for a legal position gives that position back.
TEST_F(TablebaseIndexing, IndexToPositionAndBack) {
    for (const char* name : {"kpk", "krk", "kbnk", "kpkp", "kqqk", "kppkp", "krpkq", "kbnkr"}) {
        const int id = tableIdOfName(name);
        for (int side = 0; side < 2; ++side) {
            const int64_t size = tablePositions(id, side);
            const int64_t step = size / 200000 + 1;
            int64_t legal = 0;
            for (int64_t i = 0; i < size; i += step) {
                TablePlacement t;
                if (!positionOfIndex(id, side, uint32_t(i), t)) continue;
                ++legal;
                if (t.epSquare != NoEpSquare) continue;
                ASSERT_EQ(indexFunction[id][side](t.first, t.second, NoEpSquare, 0), uint32_t(i))
                    << name << side;
            }
            EXPECT_GT(legal, 0) << name;
            TablePlacement t;
            EXPECT_TRUE(positionOfIndex(id, side, uint32_t(size - 1), t)) << name;
            EXPECT_FALSE(positionOfIndex(id, side, uint32_t(size), t)) << name;
        }
    }
}

// The generator's way in and out of an index, the men in the table's order, agrees with the
// probe's square lists on every table: random legal positions (with two alike men given in both
// orders) get the lists' index, and an index's men are the position the lists give back.
TEST_F(TablebaseIndexing, MenInTheTablesOrderAgreeWithTheSquareLists) {
    uint64_t seed = 77;
    auto next = [&seed]() {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(seed >> 33);
    };
    int checked = 0;
    for (int id = 1; id <= TableCount; ++id) {
        int counts[10];
        tableMaterial(id, counts);
        Placement p{};
        for (int c = 0; c < 2; ++c)
            for (int t = 1; t <= 5; ++t)
                for (int k = 0; k < counts[5 * c + t - 1]; ++k) {
                    p.types[p.count] = t;
                    p.colours[p.count++] = c;
                }
        for (int side = 0; side < 2; ++side) {
            for (int found = 0; found < 300;) {
                p.kings[0] = int(next() % 64);
                p.kings[1] = int(next() % 64);
                for (int i = 0; i < p.count; ++i) p.squares[i] = int(next() % 64);
                if (!isLegal(p, side)) continue;
                ++found;
                int men[MostTableMen] = {p.kings[0], p.kings[1]};
                for (int i = 0; i < p.count; ++i) men[2 + i] = p.squares[i];
                const uint32_t expected = indexOfPlacement(id, side, p);
                ASSERT_EQ(indexOfMen(id, side, men), expected) << TableNames[id] << side;
                for (int i = 1; i < p.count; ++i)
                    if (p.types[i] == p.types[i - 1] && p.colours[i] == p.colours[i - 1]) {
                        std::swap(men[1 + i], men[2 + i]);
                        ASSERT_EQ(indexOfMen(id, side, men), expected) << TableNames[id] << side;
                    }
                ++checked;
            }
            const int64_t size = tablePositions(id, side);
            for (int found = 0; found < 300;) {
                const uint32_t index = next() % uint32_t(size);
                int men[MostTableMen], epSquare;
                TablePlacement t;
                const bool legal = menOfIndex(id, side, index, men, epSquare);
                ASSERT_EQ(positionOfIndex(id, side, index, t), legal) << TableNames[id] << index;
                if (!legal) continue;
                ++found;
                ASSERT_EQ(epSquare, t.epSquare);
                Placement q = p;
                q.kings[0] = men[0];
                q.kings[1] = men[1];
                for (int i = 0; i < q.count; ++i) q.squares[i] = men[2 + i];
                ASSERT_EQ(indexFunction[id][side](t.first, t.second, NoEpSquare, 0),
                          indexOfPlacement(id, side, q))
                    << TableNames[id] << index;
                if (epSquare == NoEpSquare) {
                    ASSERT_EQ(indexOfMen(id, side, men), index) << TableNames[id];
                }
            }
        }
    }
    EXPECT_EQ(checked, 2 * TableCount * 300);
}

// King a1 against king c1 is the first king pair in both kinds of table; the last index of
// kpk with White to move is its size less one.
TEST_F(TablebaseIndexing, EdgeCases) {
    int white[SquareListSize] = {}, black[SquareListSize] = {};
    white[0] = 0;  // a1
    black[0] = 2;  // c1
    white[4] = 8;  // pawn a2: the first square of its row
    EXPECT_EQ(indexFunction[tableIdOfName("kpk")][0](white, black, NoEpSquare, 0), 0u);
    // Black to move in krk: Black's king a1 and White's c1 are pair 0, the rook on a2 has two
    // kings below it.
    int rookSide[SquareListSize] = {}, bare[SquareListSize] = {};
    bare[0] = 0;
    rookSide[0] = 2;
    rookSide[16] = 8;
    EXPECT_EQ(indexFunction[tableIdOfName("krk")][1](rookSide, bare, NoEpSquare, 0), 6u);

    // White pawn h7, kings d8 and h8 (pair 1805), the last of kpk with White to move.
    int w[SquareListSize] = {}, b[SquareListSize] = {};
    w[0] = 59;
    b[0] = 63;
    w[4] = 55;
    EXPECT_EQ(int64_t(indexFunction[tableIdOfName("kpk")][0](w, b, NoEpSquare, 0)), tablePositions(1, 0) - 1);

    // Black with the pawn, colours exchanged, is the rank-mirrored position with White's pawn.
    int bw[SquareListSize] = {}, bb[SquareListSize] = {};
    bb[0] = 59 ^ 56;
    bw[0] = 63 ^ 56;
    bb[4] = 55 ^ 56;
    EXPECT_EQ(indexFunction[1][0](bb, bw, NoEpSquare, 1), indexFunction[1][0](w, b, NoEpSquare, 0));
}

}  // namespace
