// Start-up tables: the line indices and bishop multipliers, slider lookups against a plain
// board walk, line and pawn-structure masks, file scans and the outside-pawn table.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "position/board.h"
#include "position/tables.h"
#include "support/fixtures.h"

namespace {

Bitboard setOf(std::initializer_list<int> squares) {
    Bitboard set = 0;
    for (int s : squares) set |= bitOf(s);
    return set;
}

// Squares a slider on s reaches on the board, stepping (df, dr) until the first piece.
Bitboard walk(const int8_t* board, int s, int df, int dr) {
    Bitboard set = 0;
    for (int f = fileOf(s) + df, r = rankOf(s) + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
        set |= bitOf(makeSquare(f, r));
        if (board[makeSquare(f, r)]) break;
    }
    return set;
}

class Tables : public ::testing::Test {
   protected:
};

// Each rook line's index must tell every occupancy of its inner squares from every other (a
// carry in the gathering multiplication would merge two) and ignore every other square.
TEST_F(Tables, LineIndicesSeparateEveryInnerOccupancy) {
    const Bitboard innerRanks = ~(rankMask[0] | rankMask[7]);
    const Bitboard innerFiles = ~(fileMask[0] | fileMask[7]);
    std::mt19937_64 rng(7);
    for (int s = 0; s < 64; s++) {
        struct Line {
            const char* name;
            Bitboard inner;
            int (*index)(int, Bitboard);
        };
        const Line lines[] = {
            {"rank", rankMask[rankOf(s)] & innerFiles, rankIndex},
            {"file", fileMask[fileOf(s)] & innerRanks, fileIndex},
        };
        for (const Line& line : lines) {
            ASSERT_EQ(popCount(line.inner), 6) << line.name << " " << s;
            uint64_t seen = 0;
            Bitboard occupied = 0;
            do {
                const int index = line.index(s, occupied);
                ASSERT_GE(index, 0);
                ASSERT_LT(index, 64);
                EXPECT_FALSE(seen >> index & 1) << line.name << " square " << s << " occupancy " << occupied;
                seen |= uint64_t(1) << index;
                // Anything off the inner squares leaves the index alone.
                EXPECT_EQ(line.index(s, occupied | (rng() & ~line.inner)), index) << line.name << " " << s;
                occupied = (occupied - line.inner) & line.inner;
            } while (occupied);
            EXPECT_EQ(seen, ~uint64_t(0)) << line.name << " " << s;
        }
    }
}

// Every occupancy of a bishop's relevant squares, whatever stands elsewhere, must look up the
// attacks a walk finds: a wrong multiplier would send two occupancies to one entry.
TEST_F(Tables, BishopLookupsMatchWalksForEveryOccupancy) {
    std::mt19937_64 rng(11);
    uint32_t stretch = 0;
    for (int s = 0; s < 64; s++) {
        const BishopMagic& m = bishopMagics[s];
        const Bitboard edges = rankMask[0] | rankMask[7] | fileMask[0] | fileMask[7];
        EXPECT_EQ(m.mask, bishopRays[s] & ~edges) << s;
        EXPECT_EQ(m.offset, stretch) << s;
        stretch += uint32_t(1) << popCount(m.mask);
        Bitboard occupied = 0;
        do {
            const Bitboard board = occupied | (rng() & ~m.mask & ~bitOf(s));
            int8_t squares[64] = {};
            for (int t = 0; t < 64; t++) squares[t] = (board & bitOf(t)) ? 1 : 0;
            const Bitboard walked = walk(squares, s, 1, 1) | walk(squares, s, -1, -1) |
                                    walk(squares, s, 1, -1) | walk(squares, s, -1, 1);
            ASSERT_EQ(bishopAttacks(s, board), walked) << "square " << s << " occupancy " << board;
            occupied = (occupied - m.mask) & m.mask;
        } while (occupied);
    }
    EXPECT_EQ(stretch, uint32_t(BishopTableSize));
    EXPECT_EQ(popCount(bishopMagics[D4].mask), 9);
    EXPECT_EQ(popCount(bishopMagics[A1].mask), 6);
}

// Random boards through rebuildPosition: every slider lookup must equal a walk on the board.
TEST_F(Tables, SliderLookupsMatchBoardWalks) {
    std::mt19937 rng(20240611);
    for (int trial = 0; trial < 400; trial++) {
        const int density = 2 + trial % 12;
        for (int s = 0; s < 64; s++)
            pos.board[s] = int8_t(rng() % 16 < unsigned(density) ? 1 + rng() % 5 : 0);
        rebuildPosition();
        for (int s = 0; s < 64; s++) {
            Bitboard rook = walk(pos.board, s, 1, 0) | walk(pos.board, s, -1, 0) | walk(pos.board, s, 0, 1) |
                            walk(pos.board, s, 0, -1);
            Bitboard a8h1 = walk(pos.board, s, 1, -1) | walk(pos.board, s, -1, 1);
            Bitboard a1h8 = walk(pos.board, s, 1, 1) | walk(pos.board, s, -1, -1);
            const Bitboard occupied = pos.whitePieces | pos.blackPieces;
            ASSERT_EQ(rookAttacksFrom(s), rook) << "trial " << trial << " square " << s;
            ASSERT_EQ(bishopAttacksFrom(s), a8h1 | a1h8) << "trial " << trial << " square " << s;
            ASSERT_EQ(queenAttacksFrom(s), rook | a8h1 | a1h8) << "trial " << trial << " square " << s;
            ASSERT_EQ(bishopAttacks(s, occupied), a8h1 | a1h8) << "trial " << trial << " square " << s;
        }
    }
}

TEST_F(Tables, SliderEdgeCases) {
    EXPECT_EQ(squareMask[64], 0u);
    EXPECT_EQ(rookAttacks(A1, setOf({H1})), setOf({B1, C1, D1, E1, F1, G1, H1, A2, A3, A4, A5, A6, A7, A8}));
    EXPECT_EQ(rookAttacks(A1, setOf({G1, A2})), setOf({B1, C1, D1, E1, F1, G1, A2}));
    EXPECT_EQ(rookAttacks(A1, setOf({A1, G1, A2})), rookAttacks(A1, setOf({G1, A2})));  // own bit ignored
    EXPECT_EQ(rookAttacks(D4, setOf({D4, D5, C4})), setOf({D5, C4, E4, F4, G4, H4, D3, D2, D1}));
    EXPECT_EQ(bishopAttacks(A1, 0), setOf({B2, C3, D4, E5, F6, G7, H8}));
    EXPECT_EQ(bishopAttacks(A1, setOf({C3, H8})), setOf({B2, C3}));
    EXPECT_EQ(bishopAttacks(H8, setOf({A1, B2})), setOf({G7, F6, E5, D4, C3, B2}));
    EXPECT_EQ(bishopAttacks(B1, setOf({A2, D3})), setOf({A2, C2, D3}));
    EXPECT_EQ(popCount(bishopAttacks(D4, 0)), 13);
    EXPECT_EQ(bishopRays[D4], setOf({A1, B2, C3, E5, F6, G7, H8, A7, B6, C5, E3, F2, G1}));
    EXPECT_EQ(rookRays[H8], (rankMask[7] | fileMask[7]) & ~bitOf(H8));
}

TEST_F(Tables, BetweenAndDirection) {
    EXPECT_EQ(between[A1][H8], setOf({B2, C3, D4, E5, F6, G7}));
    EXPECT_EQ(between[D4][D1], setOf({D2, D3}));
    EXPECT_EQ(between[E4][E5], 0u);
    EXPECT_EQ(between[A1][B3], ~Bitboard(0));
    EXPECT_EQ(between[C3][C3], ~Bitboard(0));
    EXPECT_EQ(between[H1][A8], between[A8][H1]);
    EXPECT_EQ(direction[A1][H8], 9);
    EXPECT_EQ(direction[H8][A1], -9);
    EXPECT_EQ(direction[A1][B3], 0);
    EXPECT_EQ(direction[C3][C3], 0);
    EXPECT_EQ(direction[H1][A8], 7);
    EXPECT_EQ(direction[A8][H1], -7);
    EXPECT_EQ(direction[E4][A4], -1);
    EXPECT_EQ(direction[E4][E8], 8);
    EXPECT_EQ(direction[H2][A3], 0);  // no wrap round the board edge
    EXPECT_EQ(rays[RayNE][F6], setOf({G7, H8}));
    EXPECT_EQ(rays[RayW][C1], setOf({B1, A1}));
    EXPECT_EQ(rays[RayS][A1], 0u);
}

TEST_F(Tables, LeapersAndPawnSources) {
    EXPECT_EQ(knightAttacks[A1], setOf({B3, C2}));
    EXPECT_EQ(knightAttacks[H8], setOf({G6, F7}));
    EXPECT_EQ(popCount(knightAttacks[E4]), 8);
    EXPECT_EQ(kingAttacks[A1], setOf({A2, B1, B2}));
    EXPECT_EQ(popCount(kingAttacks[E4]), 8);
    EXPECT_EQ(pawnSourceWhite[E5], setOf({D4, F4}));
    EXPECT_EQ(pawnSourceWhite[A3], setOf({B2}));
    EXPECT_EQ(pawnSourceWhite[E1], 0u);
    EXPECT_EQ(pawnSourceBlack[E4], setOf({D5, F5}));
    EXPECT_EQ(pawnSourceBlack[H6], setOf({G7}));
}

TEST_F(Tables, LineAndPawnStructureMasks) {
    EXPECT_EQ(popCount(rankMask[2]), 8);
    EXPECT_TRUE(rankMask[2] & bitOf(E3));
    EXPECT_EQ(fileMask[4], setOf({E1, E2, E3, E4, E5, E6, E7, E8}));
    EXPECT_EQ(filesMask[0x81], fileMask[0] | fileMask[7]);
    EXPECT_EQ(notFileA, ~fileMask[0]);
    EXPECT_EQ(notFileH, ~fileMask[7]);
    EXPECT_EQ(castleWhiteQueenSidePath, setOf({B1, C1, D1}));
    EXPECT_EQ(castleBlackKingSidePath, setOf({F8, G8}));

    EXPECT_EQ(adjacentFiles[A5], fileMask[1]);
    EXPECT_EQ(adjacentFilesAhead[E6], setOf({D7, D8, F7, F8}));
    EXPECT_EQ(adjacentFilesBehind[B2], setOf({A1, C1}));
    EXPECT_EQ(passedMaskWhite[E6], setOf({D7, D8, E7, E8, F7, F8}));
    EXPECT_EQ(passedMaskBlack[H3], setOf({G1, G2, H1, H2}));
    EXPECT_EQ(adjacentFilesRanksMinus1To0[A1], setOf({B1}));
    EXPECT_EQ(adjacentFilesRanksMinus1To0[E6], setOf({D5, D6, F5, F6}));
    EXPECT_EQ(adjacentFilesRanksMinus1To0[E7], 0u);
    EXPECT_EQ(adjacentFilesRanksMinus1To1[E2], setOf({D1, D2, D3, F1, F2, F3}));
    EXPECT_EQ(adjacentFilesRanksMinus1To1[E1], 0u);
    EXPECT_EQ(adjacentFilesRanksMinus1To1[E8], 0u);
    EXPECT_EQ(adjacentFilesRanksPlus2To3[E2], setOf({D4, D5, F4, F5}));
    EXPECT_EQ(adjacentFilesRanksPlus2To3[H6], setOf({G8}));
    EXPECT_EQ(adjacentFilesRanksPlus2To3[E7], 0u);

    EXPECT_EQ(diagIndexA1H8[A1], 0);
    EXPECT_EQ(diagIndexA1H8[H1], 7);
    EXPECT_EQ(diagIndexA1H8[A8], -7);
    EXPECT_EQ(diagIndexA8H1[A1], -7);
    EXPECT_EQ(diagIndexA8H1[H1], 0);
    EXPECT_EQ(diagIndexA8H1[H8], 7);
}

TEST_F(Tables, BitScansAndFileScans) {
    EXPECT_EQ(firstSquare(0), 64);
    EXPECT_EQ(lastSquare(0), 64);
    EXPECT_EQ(firstSquare(setOf({A1, H8})), A1);
    EXPECT_EQ(lastSquare(setOf({A1, H8})), H8);
    EXPECT_EQ(firstSquare(setOf({D5, C7})), D5);
    EXPECT_EQ(lastSquare(setOf({D5, C7})), C7);
    EXPECT_EQ(popCount(~Bitboard(0)), 64);

    struct Case {
        int byte, first, last;
    };
    const Case cases[] = {{0x00, 8, 8}, {0x80, 0, 0}, {0x01, 7, 7}, {0x81, 0, 7}, {0x18, 3, 4}, {0x24, 2, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(firstFile8[c.byte], c.first) << c.byte;
        EXPECT_EQ(lastFile8[c.byte], c.last) << c.byte;
    }
}

// The count a portable build makes in registers, against one bit at a time: the empty and full
// sets, every single bit and its complement, and random sets of every density.
TEST_F(Tables, PopulationCountInRegisters) {
    auto byBits = [](Bitboard b) {
        int n = 0;
        for (; b; b >>= 1) n += int(b & 1);
        return n;
    };
    std::vector<Bitboard> sets = {0, ~Bitboard(0)};
    for (int s = 0; s < 64; ++s) {
        sets.push_back(bitOf(s));
        sets.push_back(~bitOf(s));
    }
    std::mt19937_64 random(20240601);
    for (int i = 0; i < 3000; ++i) {
        Bitboard b = random();
        for (int thin = i % 4; thin > 0; --thin) b &= random();  // fewer bits
        sets.push_back(b);
    }
    for (Bitboard b : sets) {
        EXPECT_EQ(popCountInRegisters(b), byBits(b)) << std::hex << b;
        EXPECT_EQ(popCount(b), byBits(b)) << std::hex << b;
    }
}

TEST_F(Tables, OutsidePawns) {
    auto files = [](std::initializer_list<int> list) {
        int byte = 0;
        for (int f : list) byte |= 0x80 >> f;
        return byte;
    };
    struct Case {
        int a, b, value;
    };
    const Case cases[] = {
        {files({0}), files({4}), 1},     // a-pawn against an e-pawn
        {files({0, 7}), files({4}), 2},  // both wings
        {files({3}), files({4}), 0},     // neighbouring file
        {files({2}), files({4}), 1},     // one file between is enough
        {files({5}), files({3}), 1},     // beyond on the king's wing
        {files({0}), 0, 1},              // a lone pawn counts once
        {0, files({4}), 0},
        {files({0, 7}), files({1, 6}), 0},
        {files({4}), files({4}), 1},  // b's pawn on a's own file does not count
    };
    for (const Case& c : cases) EXPECT_EQ(outsidePawnTable[c.a][c.b], c.value) << c.a << " " << c.b;
}

}  // namespace
