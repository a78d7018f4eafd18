// New game, restart, side changes and the xboard board editor.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/input.h"
#include "position/board.h"
#include "position/notation.h"
#include "position/setup.h"
#include "position/signatures.h"
#include "support/fixtures.h"

namespace {

class Setup : public ::testing::Test {
protected:
    void SetUp() override {
        initEngineTables();
        gameSetBoard(game, InitialBoard, White);
    }
};

TEST_F(Setup, SetBoardGrantsAllRightsWhateverTheBoard) {
    int32_t empty[64] = {};
    empty[C5] = -Rook;
    gameSetBoard(game, empty, Black);
    EXPECT_EQ(game.whiteCastling, 3);
    EXPECT_EQ(game.blackCastling, 3);
    EXPECT_EQ(game.startWhiteCastling, 3);
    EXPECT_EQ(game.startBlackCastling, 3);
    EXPECT_EQ(game.epSquare, NoSquare);
    EXPECT_EQ(game.startEpSquare, NoSquare);
    EXPECT_EQ(game.sideToMove, Black);
    EXPECT_EQ(game.startSideToMove, Black);
    EXPECT_EQ(game.engineSide, White);
    EXPECT_EQ(game.plyCount, 0);
    EXPECT_EQ(game.lastIrreversiblePly, 0);
    EXPECT_EQ(game.board[C5], -Rook);
    EXPECT_EQ(game.startBoard[C5], -Rook);
    EXPECT_EQ(game.keys[0], pieceKey(-Rook, C5));
}

TEST_F(Setup, RestartBringsBackTheStart) {
    const HashKey startKey = game.keys[0];
    for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6", "e1e2"}) ASSERT_TRUE(applyTextMove(game, move));
    ASSERT_EQ(game.plyCount, 5);
    gameRestart(game);
    EXPECT_EQ(0, std::memcmp(game.board, InitialBoard, sizeof game.board));
    EXPECT_EQ(game.sideToMove, White);
    EXPECT_EQ(game.engineSide, Black);
    EXPECT_EQ(game.plyCount, 0);
    EXPECT_EQ(game.whiteCastling, 3);
    EXPECT_EQ(game.epSquare, NoSquare);
    EXPECT_EQ(game.lastIrreversiblePly, 0);
    EXPECT_EQ(game.keys[0], startKey);
    EXPECT_EQ(game.keys[0], gameBoardKey(InitialBoard));
}

TEST_F(Setup, SideChangesTouchOnlyTheSides) {
    const GameRecord before = game;
    gameSetSide(game, Black);
    EXPECT_EQ(game.sideToMove, Black);
    EXPECT_EQ(game.engineSide, White);
    EXPECT_EQ(0, std::memcmp(game.board, before.board, sizeof game.board));
    EXPECT_EQ(game.keys[0], before.keys[0]);
    EXPECT_EQ(game.startSideToMove, White);
    gameEngineTakesSide(game);
    EXPECT_EQ(game.engineSide, Black);
}

struct EditCase {
    const char* words;
    int pieces[4][2];  // square, code; the rest of the board is empty
    int pieceCount;
};

TEST_F(Setup, EditWordsBuildTheBoard) {
    const EditCase cases[] = {
        {"# ke1 c ke8 .", {{E1, King}, {E8, -King}}, 2},
        // Only the first letter folds; the colour comes from "c" alone.
        {"# Ke1 Pa2 c KE8 Ke8 pb7 .", {{E1, King}, {A2, Pawn}, {E8, -King}, {B7, -Pawn}}, 4},
        // Words with bad or missing squares write nothing; only three characters count.
        {"# k ka ka0 ka9 ki1 k@1 x xz9 x# pa9 qa1extra kh8 c ka1 ka8 xa8 ...", {{A1, -King}, {H8, King}}, 2},
        {"# ke1 c ke8 qd8 xd8 cc ra1 .", {{E1, King}, {E8, -King}, {A1, Rook}}, 3},
        // The end of input closes the dialogue like ".".
        {"# kg1 c kg8", {{G1, King}, {G8, -King}}, 2},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.words);
        gameSetBoard(game, InitialBoard, Black);
        feedStandardInput(c.words);
        editBoard(game);
        int32_t expected[64] = {};
        for (int i = 0; i < c.pieceCount; ++i) expected[c.pieces[i][0]] = c.pieces[i][1];
        EXPECT_EQ(0, std::memcmp(game.startBoard, expected, sizeof expected));
        EXPECT_EQ(0, std::memcmp(game.board, expected, sizeof expected));
        for (int s = 0; s < 64; ++s) EXPECT_EQ(pos.board[s], expected[s]) << s;
        EXPECT_EQ(game.whiteCastling, 0);
        EXPECT_EQ(game.blackCastling, 0);
        EXPECT_EQ(game.epSquare, NoSquare);
        EXPECT_EQ(game.sideToMove, Black);  // editing never changes who moves
        EXPECT_EQ(game.plyCount, 0);
        EXPECT_EQ(game.keys[0], gameBoardKey(expected));
    }
}

TEST_F(Setup, EditLeavesTheWordsAfterTheDot) {
    feedStandardInput("# ke1 c ke8 . go");
    editBoard(game);
    EXPECT_EQ(pos.whiteKingSquare, E1);
    EXPECT_EQ(pos.blackKingSquare, E8);
    char word[16];
    ASSERT_TRUE(readToken(word, sizeof word));
    EXPECT_STREQ(word, "go");
}

TEST_F(Setup, EditKeepsSquaresNotNamed) {
    feedStandardInput("xe2 c qd4 .");
    editBoard(game);
    EXPECT_EQ(game.board[E2], 0);
    EXPECT_EQ(game.board[D4], -Queen);
    EXPECT_EQ(game.board[E1], King);
    EXPECT_EQ(game.board[A8], -Rook);
    EXPECT_EQ(game.whiteCastling, 0);  // rights go even when king and rooks stay
}

}  // namespace
