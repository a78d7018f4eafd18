// Position signatures: the fixed generator, the piece-placement and pawn keys, and the book key
// with its castling, side and en-passant terms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "position/board.h"
#include "position/makemove.h"
#include "position/signatures.h"
#include "support/fixtures.h"

namespace {

class Signatures : public ::testing::Test {
   protected:
    // An empty board with the given pieces, rebuilt, with ply state `ply` cleared of rights.
    static void setBoard(std::initializer_list<std::pair<int, int>> pieces, int ply = 0) {
        std::memset(pos.board, 0, sizeof pos.board);
        for (auto [s, code] : pieces) pos.board[s] = int8_t(code);
        rebuildPosition();
        plyState[ply] = PlyState{64, 0, 0, 0};
    }
};

TEST_F(Signatures, FirstDrawsAreFixed) {
    // The first four draws of the generator are the white and black pawn keys of a1.
    EXPECT_EQ(pieceSquareKeys[White][Pawn][A1], 0x4890D6A4039B11BFull);
    EXPECT_EQ(pieceSquareKeys[Black][Pawn][A1], 0xA7E3A10437539B8Aull);
}

TEST_F(Signatures, KeysAreDistinctAndNonZero) {
    // Two equal keys (or a zero one) would make different positions collide on every probe.
    std::vector<HashKey> keys;
    for (int c = 0; c < 2; c++)
        for (int type = Pawn; type <= King; type++)
            for (int s = 0; s < 64; s++) keys.push_back(pieceSquareKeys[c][type][s]);
    for (int i = 0; i < 2; i++)
        keys.insert(keys.end(), {castlingKeysWhite[i], castlingKeysBlack[i], sideKeys[i]});
    for (int s = 0; s < 64; s++) keys.push_back(enPassantKeys[s]);
    std::vector<uint32_t> pawns;
    for (int s = 0; s < 64; s++) {
        pawns.insert(pawns.end(), {pawnKeysWhite[s], pawnKeysBlack[s]});
        EXPECT_EQ(pawnSquareKeys[White][Pawn][s], pawnKeysWhite[s]);
        EXPECT_EQ(pawnSquareKeys[Black][Pawn][s], pawnKeysBlack[s]);
        for (int type = Knight; type <= King; type++) EXPECT_EQ(pawnSquareKeys[White][type][s], 0u);
    }
    std::sort(keys.begin(), keys.end());
    std::sort(pawns.begin(), pawns.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    EXPECT_EQ(std::adjacent_find(pawns.begin(), pawns.end()), pawns.end());
    EXPECT_NE(keys.front(), 0u);
    EXPECT_NE(pawns.front(), 0u);
}

TEST_F(Signatures, StartPosition) {
    setStartPosition();
    EXPECT_EQ(pos.hashKey, 0xA2D19E4CEE45CA9Eull);
    EXPECT_EQ(pos.pawnKey, 0x8CA1C1D1u);
    plyState[0] = PlyState{64, 3, 3, 0};
    EXPECT_EQ(computeBookKey(0, White), 0x521D63F0B9DBC7F0ull);
    EXPECT_EQ(computeBookKey(0, White), pos.hashKey ^ castlingKeysWhite[0] ^ castlingKeysWhite[1] ^
                                            castlingKeysBlack[0] ^ castlingKeysBlack[1] ^ sideKeys[0]);
    EXPECT_EQ(gameBoardKey(InitialBoard), 0xA2D19E4CEE45CA9Eull);
}

TEST_F(Signatures, AfterKingsPawnOpening) {
    setStartPosition();
    pos.board[E2] = 0;
    pos.board[E4] = Pawn;
    rebuildPosition();
    plyState[1] = PlyState{E3, 3, 3, 1};
    EXPECT_EQ(pos.hashKey, 0x256678B0CD4C98E4ull);
    EXPECT_EQ(pos.pawnKey, 0x2E04F7EDu);
    // No black pawn on d4 or f4, so e3 adds nothing.
    EXPECT_EQ(computeBookKey(1, Black), 0xAAE84A1FB5F77856ull);
}

TEST_F(Signatures, KingsPawnOpeningThroughMakeMove) {
    setStartPosition();
    plyState[0] = PlyState{64, 3, 3, 0};
    historyPly = 0;
    const Move e4 = makeMoveWord(E2, E4, Pawn);
    makeMove(White, 0, e4);
    EXPECT_EQ(pos.hashKey, 0x256678B0CD4C98E4ull);
    EXPECT_EQ(pos.pawnKey, 0x2E04F7EDu);
    EXPECT_EQ(computeBookKey(1, Black), 0xAAE84A1FB5F77856ull);
    unmakeMove(White, 0, e4);
    EXPECT_EQ(pos.hashKey, 0xA2D19E4CEE45CA9Eull);
    EXPECT_EQ(pos.pawnKey, 0x8CA1C1D1u);
}

TEST_F(Signatures, PositionKeyMatchesRebuildAndSkipsNonPieces) {
    setBoard({{E1, King}, {E8, -King}, {D4, Pawn}, {C5, -Pawn}, {A1, Rook}, {H7, -Queen}});
    const HashKey key = pos.hashKey;
    const uint32_t pawnKey = pos.pawnKey;
    EXPECT_EQ(key, pieceKey(King, E1) ^ pieceKey(-King, E8) ^ pieceKey(Pawn, D4) ^ pieceKey(-Pawn, C5) ^
                       pieceKey(Rook, A1) ^ pieceKey(-Queen, H7));
    EXPECT_EQ(pawnKey, pawnKeysWhite[D4] ^ pawnKeysBlack[C5]);

    pos.board[B2] = 7;
    pos.board[G6] = -7;
    pos.board[C3] = int8_t(-128);
    pos.hashKey = 0;
    pos.pawnKey = 0;
    computePositionKey();
    EXPECT_EQ(pos.hashKey, key);
    EXPECT_EQ(pos.pawnKey, pawnKey);

    int32_t gameBoard[64];
    for (int s = 0; s < 64; s++) gameBoard[s] = pos.board[s];
    gameBoard[H1] = 1000;
    gameBoard[H2] = -1000;
    pos.hashKey = 0;
    EXPECT_EQ(gameBoardKey(gameBoard), key);
    EXPECT_EQ(pos.hashKey, key);  // left in the Position for the caller
}

TEST_F(Signatures, CastlingTerms) {
    setBoard({{E1, King}, {E8, -King}, {A1, Rook}, {H1, Rook}, {A8, -Rook}, {H8, -Rook}});
    const HashKey none = computeBookKey(0, White);
    EXPECT_EQ(none, pos.hashKey ^ sideKeys[White]);

    plyState[0].whiteCastling = CastleKingSide;
    plyState[0].blackCastling = CastleQueenSide;
    EXPECT_EQ(computeBookKey(0, White), none ^ castlingKeysWhite[0] ^ castlingKeysBlack[1]);

    // Having castled is no right to castle.
    plyState[0].whiteCastling = Castled;
    plyState[0].blackCastling = Castled;
    EXPECT_EQ(computeBookKey(0, White), none);
}

TEST_F(Signatures, EnPassantTermNeedsACapturingPawn) {
    struct Case {
        int ep, side, pawnSquare, pawnCode;
        bool counts;
    };
    // clang-format off
    const Case cases[] = {
        {D6, White, E5, Pawn, true},    // right-hand neighbour
        {D6, White, C5, Pawn, true},    // left-hand neighbour
        {D6, White, D5, Pawn, false},   // same file: no capture
        {D6, White, E5, -Pawn, false},  // a pawn of the wrong colour
        {D6, White, E5, Knight, false},
        {A6, White, B5, Pawn, true},    // a-file: only the b-file counts
        {A6, White, H4, Pawn, false},   // e - 9 wraps to the h-file
        {H6, White, G5, Pawn, true},
        {H6, White, A6, Pawn, false},   // e - 7 wraps to the a-file
        {E3, Black, D4, -Pawn, true},
        {E3, Black, F4, -Pawn, true},
        {E3, Black, F4, Pawn, false},
        {A3, Black, B4, -Pawn, true},
        {A3, Black, H3, -Pawn, false},  // e + 7 wraps
        {H3, Black, G4, -Pawn, true},
        {H3, Black, A5, -Pawn, false},  // e + 9 wraps
    };
    // clang-format on
    for (const Case& c : cases) {
        setBoard({{E1, King}, {E8, -King}, {c.pawnSquare, c.pawnCode}}, 1);
        const HashKey without = computeBookKey(1, c.side);
        plyState[1].epSquare = uint8_t(c.ep);
        const HashKey with = computeBookKey(1, c.side);
        EXPECT_EQ(with ^ without, c.counts ? enPassantKeys[c.ep] : 0)
            << "ep " << c.ep << " pawn " << c.pawnSquare;
    }
}

}  // namespace
