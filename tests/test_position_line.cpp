// FEN/EPD lines into the start fields: accepted lines, dropped rights, malformed lines.
#include <gtest/gtest.h>

#include <cstring>

#include "book/position_line.h"
#include "position/board.h"
#include "position/setup.h"
#include "support/fixtures.h"

namespace {

// Snapshot of the start fields of the global game that a position line sets, so tests can compare
// them before and after a read. startLastIrreversiblePly is left out because the reader does not
// write it.
struct StartFields {
    int32_t board[64];
    int side;
    int whiteCastling, blackCastling, epSquare;
};

// Copies by value, so the snapshot stays fixed while later reads change game. The memcpy takes 256
// bytes, 64 squares of 4 bytes each.
StartFields startFields() {
    StartFields f;
    std::memcpy(f.board, game.startBoard, sizeof f.board);
    f.side = game.startSideToMove;
    f.whiteCastling = game.startWhiteCastling;
    f.blackCastling = game.startBlackCastling;
    f.epSquare = game.startEpSquare;
    return f;
}

// sizeof a.board is the size of the whole array, since board is an array member and not a pointer,
// so memcmp covers all 64 squares.
bool sameFields(const StartFields& a, const StartFields& b) {
    return std::memcmp(a.board, b.board, sizeof a.board) == 0 && a.side == b.side &&
           a.whiteCastling == b.whiteCastling && a.blackCastling == b.blackCastling &&
           a.epSquare == b.epSquare;
}

class PositionLine : public ::testing::Test {
   protected:
    // game is global and outlives each test; starting from the initial array keeps one test's
    // position out of the next.
    void SetUp() override { gameSetBoard(game, InitialBoard, White); }
};

// One input line with the fields expected after reading it. Castling values are bit sets: 3 means
// both sides, 0 none.
struct GoodLine {
    const char* text;
    int side, whiteCastling, blackCastling, epSquare;
    // Codes are signed: positive for White, negative for Black, 0 for an empty square.
    int square, code;  // one square the placement must hold
};

TEST_F(PositionLine, AcceptedLinesGiveSideRightsAndEnPassant) {
    const GoodLine lines[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", Black, 3, 3, E3, E4, Pawn},
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", White, 3, 3, E6, E5, -Pawn},
        // Only the rights that king and rook support are granted.
        {"4k3/8/8/8/8/8/8/R3K3 w KQ -", White, CastleQueenSide, 0, NoSquare, A1, Rook},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1", Black, CastleKingSide, CastleQueenSide, NoSquare, H8, -Rook},
        {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq -", White, 0, 3, NoSquare, D1, King},
        {"4k3/8/8/8/8/8/8/4K3 w - -", White, 0, 0, NoSquare, E1, King},
        // EPD operations are not read.
        {"8/8/8/8/8/8/8/K6k w - - bm Kb2;", White, 0, 0, NoSquare, H1, -King},
        // A capital B on rank 1 is a bishop; the side letter comes after the last rank.
        {"4k3/8/8/8/8/8/8/4K2B b - -", Black, 0, 0, NoSquare, H1, Bishop},
        {"   4k3/8/8/8/8/8/8/4K3 b", Black, 0, 0, NoSquare, E8, -King},
        {"4k3/8/8/8/8/8/8/4K3 w (mate in 2)", White, 0, 0, NoSquare, E1, King},
        {"4k3/8/8/8/8/8/8/4K3 w KQkq", White, 0, 0, NoSquare, A1, 0},
        // En-passant fields that name no square just passed by an enemy pawn.
        {"4k3/8/8/8/8/8/8/4K3 w - e6", White, 0, 0, NoSquare, E5, 0},
        {"4k3/8/8/4p3/8/8/8/4K3 w - e3", White, 0, 0, NoSquare, E5, -Pawn},
        {"4k3/8/8/4p3/8/8/8/4K3 w - i6", White, 0, 0, NoSquare, E5, -Pawn},
        {"4k3/8/8/4p3/8/8/8/4K3 w - e", White, 0, 0, NoSquare, E5, -Pawn},
        {"4k3/8/8/4p3/8/8/8/4K3 w - e6", White, 0, 0, E6, E5, -Pawn},
        // More squares than a rank holds, and digits running past it.
        {"4k3/8/8/8/8/8/8/4K3PPPPPPPPPPPP w", White, 0, 0, NoSquare, A2, 0},
        {"4k3/88888888/9999/8/8/8/8/4K3 w", White, 0, 0, NoSquare, A7, 0},
        {"4k3/ppppppppppppppppppp/8/8/8/8/8/4K3 w", White, 0, 0, NoSquare, H7, -Pawn},
        // Unknown characters are skipped.
        {"4k3/8/8/8/8/8/8/4K3 zw", White, 0, 0, NoSquare, E1, King},
    };
    // The lines run one after another on the same game without a reset, so values left by one must
    // be overwritten by the next. The row that sets E6, for example, is followed by one that
    // expects NoSquare.
    for (const GoodLine& line : lines) {
        SCOPED_TRACE(line.text);
        // A refusal ends the test here, because the fields would still be those of the previous
        // line.
        ASSERT_TRUE(readPositionLine(line.text, game));
        EXPECT_EQ(game.startSideToMove, line.side);
        EXPECT_EQ(game.startWhiteCastling, line.whiteCastling);
        EXPECT_EQ(game.startBlackCastling, line.blackCastling);
        EXPECT_EQ(game.startEpSquare, line.epSquare);
        EXPECT_EQ(game.startBoard[line.square], line.code);
    }
}

TEST_F(PositionLine, FullPlacementMatchesTheInitialArray) {
    ASSERT_TRUE(readPositionLine("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", game));
    EXPECT_EQ(0, std::memcmp(game.startBoard, InitialBoard, sizeof game.startBoard));
    // 7 is a marker: the next read succeeds and must still leave it in place.
    game.startLastIrreversiblePly = 7;
    ASSERT_TRUE(readPositionLine("4k3/8/8/8/8/8/8/4K3 w - -", game));
    EXPECT_EQ(game.startLastIrreversiblePly, 7);  // not the reader's field
    int pieces = 0;
    // Each occupied square adds 1. A total of 2 shows that the 32 pieces of the previous array
    // were cleared, not merely overwritten where the new line has kings.
    for (int s = 0; s < 64; ++s) pieces += game.startBoard[s] != 0;
    EXPECT_EQ(pieces, 2);
}

TEST_F(PositionLine, RefusedLinesKeepThePreviousPosition) {
    const char* refused[] = {
        "",
        "   ",
        "rnbqkbnr/pppppppp",  // truncated before the side field
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
        "8/8/8/8/8/8/8/8 w - -",       // no kings
        "4k3/8/8/8/8/8/8/8 b - -",     // no white king
        "4k3/8/8/8/8/8/8/3KK3 w - -",  // two white kings
        "kk6/8/8/8/8/8/8/4K3 w - -",
        "4k3/8/8/w",                   // side letter before the ranks are closed
        "4k3//////////////////4K3 b",  // the white king falls below rank 1
        "xyz",
        "4k3/8/8/8/8/8/8/4K3 zz",
    };
    // Black to move and a sparse board differ from what SetUp installs, so a reader that fell back
    // to the initial position on refusal would be noticed.
    ASSERT_TRUE(readPositionLine("r3k2r/8/8/4p3/8/8/8/R3K2R b KQkq - 0 1", game));
    // Taken once, before the loop: every refused line is held against this same position.
    const StartFields before = startFields();
    testing::internal::CaptureStdout();
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(readPositionLine(line, game));
        EXPECT_TRUE(sameFields(before, startFields()));
    }
    // The messages are searched for in the joined output of all the lines, so the test does not
    // tie a message to a particular line.
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("il faut un roi de chaque couleur"), std::string::npos);
    EXPECT_NE(output.find("Position refusée"), std::string::npos);
}

TEST_F(PositionLine, LineLoadsIntoTheSearchPosition) {
    setPositionFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(game.sideToMove, Black);
    EXPECT_EQ(game.plyCount, 0);
    EXPECT_EQ(plyState[0].epSquare, E3);
    EXPECT_EQ(plyState[0].whiteCastling, 3);
    EXPECT_EQ(pos.board[E4], Pawn);
    EXPECT_EQ(pos.whiteKingSquare, E1);
    EXPECT_EQ(pos.blackKingSquare, E8);
    // The first key of the game record must be the key of the position just loaded.
    EXPECT_EQ(game.keys[0], pos.hashKey);
}

// Lines made of the reader's own alphabet, cut anywhere: an accepted line always holds one
// king of each colour and a usable en-passant square; a refused one changes nothing.
TEST_F(PositionLine, ScrambledLinesKeepTheInvariants) {
    const char alphabet[] = "pnbrqkPNBRQK12345678/ ;-wWbBabcdefgh36(\n";
    uint32_t seed = 12345;
    // Unsigned arithmetic wraps modulo 2^32, so the fixed seed gives the same lines on every run.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    char line[96];
    int accepted = 0;
    testing::internal::CaptureStdout();
    for (int n = 0; n < 20000; ++n) {
        // The shift drops the low bits, which repeat with short periods in such a generator, and
        // leaves 24 bits, so the int is not negative. Lengths run from 0 to 89, and the terminator
        // fits in line[96].
        const int length = int(next() >> 8) % 90;
        // The - 1 keeps the terminator of alphabet out of the draw. Repeated characters come up
        // more often: b stands three times among the 40.
        for (int i = 0; i < length; ++i) line[i] = alphabet[(next() >> 8) % (sizeof alphabet - 1)];
        line[length] = '\0';
        // Taken anew each round, because an accepted line becomes the position that the next
        // refusal must preserve.
        const StartFields before = startFields();
        if (!readPositionLine(line, game)) {
            ASSERT_TRUE(sameFields(before, startFields())) << line;
            continue;
        }
        ++accepted;
        int whiteKings = 0, blackKings = 0;
        for (int s = 0; s < 64; ++s) {
            whiteKings += game.startBoard[s] == King;
            blackKings += game.startBoard[s] == -King;
        }
        ASSERT_EQ(whiteKings, 1) << line;
        ASSERT_EQ(blackKings, 1) << line;
        const int ep = game.startEpSquare;
        if (ep != NoSquare) {
            // Ranks count from 0: with White to move the square lies on the sixth rank (5), with
            // Black to move on the third (2).
            ASSERT_EQ(rankOf(ep), game.startSideToMove == White ? 5 : 2) << line;
            // The pawn that just advanced stands one rank beyond the square: for e6 with White to
            // move, ep - 8 is e5 and must hold a black pawn.
            ASSERT_EQ(game.startBoard[game.startSideToMove == White ? ep - 8 : ep + 8],
                      game.startSideToMove == White ? -Pawn : Pawn)
                << line;
        }
        ASSERT_LE(game.startWhiteCastling, 3) << line;
        ASSERT_LE(game.startBlackCastling, 3) << line;
    }
    testing::internal::GetCapturedStdout();
    // Without an accepted line the checks on kings, en passant and castling would never have run,
    // and the test would pass for nothing.
    EXPECT_GT(accepted, 0);
}

}  // namespace
