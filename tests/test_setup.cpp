// New game, restart, side changes, the xboard board editor, the check of set-up positions
// and the room a long game makes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "book/position_line.h"
#include "platform/input.h"
#include "position/board.h"
#include "position/notation.h"
#include "position/setup.h"
#include "position/signatures.h"
#include "support/fixtures.h"

namespace {

class Setup : public ::testing::Test {
   protected:
    void SetUp() override { gameSetBoard(game, InitialBoard, White); }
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

// xboard sets up Black to move with a move in force mode, or "black", before "edit": the
// edited position keeps that side to move (here Black mates with Ra8-a1).
TEST_F(Setup, EditKeepsTheSideToMoveOfTheGame) {
    for (const char* before : {"move", "black"}) {
        SCOPED_TRACE(before);
        gameSetBoard(game, InitialBoard, White);
        if (std::string(before) == "move")
            ASSERT_TRUE(applyTextMove(game, "a2a3"));
        else
            gameSetSide(game, Black);
        feedStandardInput("# Kg1 Pf2 Pg2 Ph2 c Kg8 Ra8 .");
        EXPECT_TRUE(editBoard(game));
        EXPECT_EQ(game.sideToMove, Black);
        EXPECT_EQ(game.startSideToMove, Black);
        EXPECT_EQ(game.engineSide, White);
        EXPECT_EQ(game.plyCount, 0);
        EXPECT_EQ(game.board[A8], -Rook);
    }
}

// A board that cannot be played is refused with its reason on one line; the game, moves
// included, stays as it was.
TEST_F(Setup, RefusedEditLeavesTheGameAsItWas) {
    for (const char* move : {"e2e4", "e7e5"}) ASSERT_TRUE(applyTextMove(game, move));
    const GameRecord before = game;
    feedStandardInput("# Qd1 c Ke8 . go");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(editBoard(game));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "tellusererror Position refusée : il faut un roi de chaque couleur\n");
    EXPECT_EQ(0, std::memcmp(&before, &game, sizeof game));
    char word[16];
    ASSERT_TRUE(readToken(word, sizeof word));
    EXPECT_STREQ(word, "go");
}

struct RefusalCase {
    const char* fen;     // placement and side
    const char* reason;  // nullptr: the position is taken
};

TEST(PositionRefusal, OnlyPlayablePositionsPass) {
    const RefusalCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", nullptr},
        {"4k3/8/8/8/8/8/8/4K3 b", nullptr},
        {"8/8/8/8/8/8/8/8 w", "il faut un roi de chaque couleur"},
        {"4k3/8/8/8/8/8/8/3QK3 w", nullptr},
        {"8/8/8/8/8/8/8/3QK3 w", "il faut un roi de chaque couleur"},
        {"4k3/8/8/8/8/8/8/2KK4 w", "il faut un roi de chaque couleur"},
        {"3Pk3/8/8/8/8/8/8/4K3 w", "un pion est sur la première ou la dernière rangée"},
        {"4k3/8/8/8/8/8/8/p3K3 b", "un pion est sur la première ou la dernière rangée"},
        {"8/8/8/8/8/8/1k6/K7 w", "les rois sont sur des cases voisines"},
        {"8/8/8/8/8/8/8/Kk6 b", "les rois sont sur des cases voisines"},
        // The side to move may stand in check, the other may not: by each kind of piece.
        {"4k3/4R3/8/8/8/8/8/4K3 b", nullptr},
        {"4k3/4R3/8/8/8/8/8/4K3 w", "le camp qui n'a pas le trait est en échec"},
        {"4k3/8/8/8/B7/8/8/4K3 w", "le camp qui n'a pas le trait est en échec"},
        {"4k3/8/3N4/8/8/8/8/4K3 w", "le camp qui n'a pas le trait est en échec"},
        {"4k3/3P4/8/8/8/8/8/4K3 w", "le camp qui n'a pas le trait est en échec"},
        {"4k3/4P3/8/8/8/8/8/4K3 w", nullptr},  // a pawn takes only diagonally
        {"Q3k3/8/8/8/8/8/8/4K3 w", "le camp qui n'a pas le trait est en échec"},
        {"4k3/8/8/8/8/8/3p4/4K3 b", "le camp qui n'a pas le trait est en échec"},
        {"4k3/4r3/8/8/8/8/4P3/4K3 b", nullptr},  // a piece between
        {"4k3/4r3/8/8/8/8/8/4K3 b", "le camp qui n'a pas le trait est en échec"},
        {"7k/8/8/8/8/8/8/R3K3 w", nullptr},
        {"k7/8/8/8/8/8/8/R3K3 w", "le camp qui n'a pas le trait est en échec"},
        {"k7/8/8/8/8/8/8/R3K3 b", nullptr},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.fen);
        PositionLine line;
        ASSERT_TRUE(parsePositionLine(c.fen, line));
        const char* reason = positionRefusal(line.board, line.side);
        if (c.reason == nullptr)
            EXPECT_EQ(reason, nullptr) << reason;
        else
            EXPECT_STREQ(reason, c.reason);
    }
}

// A game of knight shuffles as long as the record: the plies that no draw rule looks at go,
// the keys the repetition scan reads stay where it reads them.
TEST_F(Setup, LongGameMakesRoomFromItsFront) {
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    // One pawn move after 400 plies: the plies before it can never repeat.
    int ply = 0;
    for (; ply < 400; ++ply) ASSERT_TRUE(applyTextMove(game, shuffle[ply % 4]));
    ASSERT_TRUE(applyTextMove(game, "e2e4"));
    ++ply;
    const char* blackFirst[] = {"g8f6", "g1f3", "f6g8", "f3g1"};
    for (int i = 0; ply < MaxGamePlies - GameRoomPlies; ++ply, ++i)
        ASSERT_TRUE(applyTextMove(game, blackFirst[i % 4]));
    const GameRecord before = game;
    gameMakeRoom(game);
    EXPECT_EQ(game.plyCount, before.plyCount - 400);
    EXPECT_EQ(game.droppedPlies, 400);
    EXPECT_EQ(game.lastIrreversiblePly, 0);
    EXPECT_EQ(gameMoveNumber(game, game.plyCount), gameMoveNumber(before, before.plyCount));
    EXPECT_EQ(0, std::memcmp(game.keys, before.keys + 400, sizeof(HashKey) * size_t(game.plyCount + 1)));
    EXPECT_EQ(0, std::memcmp(game.moves, before.moves + 400, sizeof(uint32_t) * size_t(game.plyCount)));
    EXPECT_EQ(0, std::memcmp(game.board, before.board, sizeof game.board));
    EXPECT_EQ(game.sideToMove, before.sideToMove);
    // With room to spare nothing moves.
    const GameRecord roomy = game;
    gameMakeRoom(game);
    EXPECT_EQ(0, std::memcmp(&roomy, &game, sizeof game));

    // Past the fifty-move limit the last 102 plies stay, so the game stays past it.
    gameSetBoard(game, InitialBoard, White);
    for (ply = 0; ply < MaxGamePlies - 1; ++ply) ASSERT_TRUE(applyTextMove(game, shuffle[ply % 4]));
    gameMakeRoom(game);
    EXPECT_EQ(game.plyCount, FiftyMovePlies + 2);
    EXPECT_EQ(game.plyCount + game.droppedPlies, MaxGamePlies - 1);
    EXPECT_GT(game.plyCount - game.lastIrreversiblePly, FiftyMovePlies);
    EXPECT_EQ(game.keys[game.plyCount], gameBoardKey(game.board));
    EXPECT_EQ(game.keys[game.plyCount - 4], gameBoardKey(game.board));
}

// The fields of the game that a move changes: what a takeback must restore.
void expectSameGame(const GameRecord& a, const GameRecord& b, const std::string& where) {
    EXPECT_EQ(0, std::memcmp(a.board, b.board, sizeof a.board)) << where;
    EXPECT_EQ(a.epSquare, b.epSquare) << where;
    EXPECT_EQ(a.whiteCastling, b.whiteCastling) << where;
    EXPECT_EQ(a.blackCastling, b.blackCastling) << where;
    EXPECT_EQ(a.lastIrreversiblePly, b.lastIrreversiblePly) << where;
    EXPECT_EQ(a.sideToMove, b.sideToMove) << where;
    EXPECT_EQ(a.engineSide, b.engineSide) << where;
    ASSERT_EQ(a.plyCount, b.plyCount) << where;
    EXPECT_EQ(0, std::memcmp(a.keys, b.keys, sizeof(HashKey) * size_t(a.plyCount + 1))) << where;
    EXPECT_EQ(0, std::memcmp(a.moves, b.moves, sizeof(uint32_t) * size_t(a.plyCount))) << where;
}

// Taking k plies back leaves the game as if only the first n - k had been played: castling on
// both wings, en passant, promotions with and without capture, rights lost by rook and king.
TEST_F(Setup, TakeBackReplaysTheGame) {
    const std::vector<std::vector<const char*>> games = {
        {"e2e4", "d7d5", "e4e5", "f7f5", "e5f6", "e8f7", "g1f3", "g8h6", "f1c4", "f7g6", "e1g1"},
        {"b1c3", "b8c6", "d2d4", "d7d5", "c1f4", "c8f5", "d1d2", "d8d7", "e1c1", "e8c8", "h1g1", "d8e8"},
        {"a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6b7", "b8c6", "b7a8q", "g8f6", "a8d8", "e8d8"},
        {"h2h4", "g7g5", "h4g5", "f7f6", "g5f6", "e7e5", "f6f7", "e8e7", "f7g8n", "h8g8"},
    };
    for (const auto& moves : games) {
        const int n = int(moves.size());
        for (int k = 0; k <= n; ++k) {
            gameSetBoard(game, InitialBoard, White);
            for (const char* m : moves) ASSERT_TRUE(applyTextMove(game, m)) << m;
            ASSERT_TRUE(gameTakeBack(game, k));
            GameRecord expected;
            gameSetBoard(expected, InitialBoard, White);
            for (int i = 0; i < n - k; ++i) ASSERT_TRUE(applyTextMove(expected, moves[size_t(i)]));
            expectSameGame(game, expected, std::string(moves[0]) + " less " + std::to_string(k));
        }
        // More than the game holds: refused, nothing changes.
        const GameRecord before = game;
        EXPECT_FALSE(gameTakeBack(game, 1));
        EXPECT_EQ(0, std::memcmp(&before, &game, sizeof game));
    }
}

// A takeback reaches back only as far as the record does: not into the plies a long game
// dropped, nor past a change of the side to move.
TEST_F(Setup, TakeBackStopsWhereTheRecordBegins) {
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    int ply = 0;
    for (; ply < 400; ++ply) ASSERT_TRUE(applyTextMove(game, shuffle[ply % 4]));
    ASSERT_TRUE(applyTextMove(game, "e2e4"));
    const GameRecord afterPawn = game;
    const char* blackFirst[] = {"g8f6", "g1f3", "f6g8", "f3g1"};
    for (int i = 0; ++ply < MaxGamePlies - GameRoomPlies; ++i)
        ASSERT_TRUE(applyTextMove(game, blackFirst[i % 4]));
    gameMakeRoom(game);
    ASSERT_EQ(game.droppedPlies, 400);
    const int kept = game.plyCount;
    EXPECT_FALSE(gameTakeBack(game, kept + 1));
    ASSERT_TRUE(gameTakeBack(game, kept - 1));
    EXPECT_EQ(0, std::memcmp(game.board, afterPawn.board, sizeof game.board));
    EXPECT_EQ(game.sideToMove, afterPawn.sideToMove);
    EXPECT_EQ(game.epSquare, afterPawn.epSquare);
    EXPECT_EQ(game.keys[game.plyCount], afterPawn.keys[afterPawn.plyCount]);
    // Back to before the pawn move: the initial position, the first ply the record holds.
    ASSERT_TRUE(gameTakeBack(game, 1));
    EXPECT_EQ(0, std::memcmp(game.board, InitialBoard, sizeof game.board));
    EXPECT_EQ(game.plyCount, 0);
    EXPECT_FALSE(gameTakeBack(game, 1));

    gameSetBoard(game, InitialBoard, White);
    for (const char* m : {"e2e4", "e7e5", "g1f3"}) ASSERT_TRUE(applyTextMove(game, m));
    gameSetSide(game, White);  // White to move again after White's move
    ASSERT_TRUE(applyTextMove(game, "f3g5"));
    EXPECT_FALSE(gameTakeBack(game, 2));
    ASSERT_TRUE(gameTakeBack(game, 1));
    EXPECT_EQ(game.sideToMove, White);
    EXPECT_EQ(game.board[F3], Knight);
    EXPECT_EQ(game.plyCount, 3);
}

}  // namespace
