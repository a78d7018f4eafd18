// The attack test against a plain walk over the board, and the cases the generator and the
// search lean on.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <random>
#include <utility>

#include "position/attacks.h"
#include "position/board.h"
#include "support/fixtures.h"

namespace {

// Writes the piece codes straight into pos.board, then rebuilds the position from it. A square
// listed twice keeps its last code.
void setBoard(std::initializer_list<std::pair<int, int>> pieces) {
    std::memset(pos.board, 0, sizeof pos.board);
    for (auto [s, code] : pieces) pos.board[s] = int8_t(code);
    rebuildPosition();
}

// Squares off the board read as 0, the empty code, so callers can add any step to a square without
// checking the edges.
int pieceAt(int file, int rank) {
    return file >= 0 && file < 8 && rank >= 0 && rank < 8 ? pos.board[makeSquare(file, rank)] : 0;
}

// Does the piece `code` of colour `by` stand at the end of a clear line from s?
bool sliderOnLine(int s, int df, int dr, int by, int type) {
    // The walk starts one step away from s, so whatever stands on s itself never matters.
    for (int f = fileOf(s) + df, r = rankOf(s) + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
        int code = pos.board[makeSquare(f, r)];
        if (code == 0) continue;
        int sign = by == White ? 1 : -1;
        // The first piece met decides: it attacks along this line or blocks everything behind it.
        // White's codes are positive and Black's negative, so a slider of the wrong colour blocks
        // too.
        return code == sign * type || code == sign * Queen;
    }
    return false;
}

// Attack test written straight from the rules of movement, reading only the board.
bool attackedOnBoard(int s, int by) {
    const int sign = by == White ? 1 : -1;
    const int f = fileOf(s), r = rankOf(s);
    static const int knight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (auto& d : knight)
        if (pieceAt(f + d[0], r + d[1]) == sign * Knight) return true;
    for (int df = -1; df <= 1; df++)
        for (int dr = -1; dr <= 1; dr++) {
            if (!df && !dr) continue;
            if (pieceAt(f + df, r + dr) == sign * King) return true;
            // With both steps non-zero the line is a diagonal and needs a bishop, otherwise a
            // rook; sliderOnLine accepts a queen on either.
            if (sliderOnLine(s, df, dr, by, df && dr ? Bishop : Rook)) return true;
        }
    // A white pawn attacks from below, a black one from above.
    int pawnRank = by == White ? r - 1 : r + 1;
    // For e5 and White this reads d4 and f4.
    return pieceAt(f - 1, pawnRank) == sign * Pawn || pieceAt(f + 1, pawnRank) == sign * Pawn;
}

// Holds no state: the tests share the global pos, so each sets up its board before asking about
// it.
class Attacks : public ::testing::Test {
   protected:
};

TEST_F(Attacks, MatchesTheBoardOnRandomPositions) {
    // The fixed seed gives the same positions on every run, so a trial number in a failure message
    // can be reproduced.
    std::mt19937 rng(77);
    const int codes[] = {Pawn, Knight, Bishop, Rook, Queen, -Pawn, -Knight, -Bishop, -Rook, -Queen};
    for (int trial = 0; trial < 2000; trial++) {
        std::memset(pos.board, 0, sizeof pos.board);
        pos.board[rng() % 64] = King;
        int blackKing;
        // Draws again until the square is free, or the black king would replace the white one.
        do blackKing = int(rng() % 64);
        while (pos.board[blackKing]);
        pos.board[blackKing] = -King;
        // Gives 2 to 25 tries as the trials go on. A try that hits an occupied square is dropped,
        // so the kings survive and the board may hold fewer pieces.
        const int pieces = 2 + trial % 24;
        for (int i = 0; i < pieces; i++) {
            int s = int(rng() % 64);
            if (!pos.board[s]) pos.board[s] = int8_t(codes[rng() % 10]);
        }
        rebuildPosition();
        // Occupied squares are asked about as well, for both colours, and the answer must be
        // exactly 1 or 0.
        for (int s = 0; s < 64; s++)
            for (int by = White; by <= Black; by++)
                ASSERT_EQ(isAttacked(s, by), attackedOnBoard(s, by) ? 1 : 0)
                    << "trial " << trial << " square " << s << " by " << by;
    }
}

TEST_F(Attacks, SlidersAreBlocked) {
    struct Case {
        int code, from, target, middle, whiteKing, blackKing;
    };
    const Case cases[] = {
        {-Rook, A8, A1, A4, H2, H7},  {-Rook, A4, H4, D4, E1, E8},   {-Queen, D8, D1, D5, H1, H8},
        {-Queen, H8, A1, D4, H1, A8}, {-Bishop, A8, H1, E4, A1, H8}, {-Bishop, G3, C7, E5, H1, A8},
        {-Queen, F2, B6, D4, H8, A1},
    };
    // Each case is asked twice, with the line open and then with a white pawn on its middle
    // square. The kings stand off the line and away from the target, so only the slider can change
    // the answer.
    for (const Case& c : cases) {
        setBoard({{c.whiteKing, King}, {c.blackKing, -King}, {c.from, c.code}});
        EXPECT_EQ(isAttacked(c.target, Black), 1) << c.from << " -> " << c.target;
        setBoard({{c.whiteKing, King}, {c.blackKing, -King}, {c.from, c.code}, {c.middle, Pawn}});
        EXPECT_EQ(isAttacked(c.target, Black), 0) << c.from << " -> " << c.target << " over " << c.middle;
    }
}

TEST_F(Attacks, Pawns) {
    setBoard(
        {{A1, King}, {H8, -King}, {E4, Pawn}, {A3, Pawn}, {H3, Pawn}, {E5, -Pawn}, {A6, -Pawn}, {H6, -Pawn}});
    struct Case {
        int square, by, attacked;
    };
    // Most zeros are squares straight ahead of a pawn, such as e5 for the one on e4. The last
    // case, d5, is attacked by White's e4 pawn but must not count for Black.
    const Case cases[] = {
        {D5, White, 1}, {F5, White, 1}, {E5, White, 0}, {B4, White, 1}, {G4, White, 1}, {H4, White, 0},
        {A4, White, 0}, {D4, Black, 1}, {F4, Black, 1}, {E4, Black, 0}, {B5, Black, 1}, {G5, Black, 1},
        {A5, Black, 0}, {H5, Black, 0}, {D3, Black, 0}, {D5, Black, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isAttacked(c.square, c.by), c.attacked) << c.square << " by " << c.by;
}

TEST_F(Attacks, DefendedPiecesAndKings) {
    // A white piece defended by white counts as attacked by white.
    setBoard({{E1, King}, {E8, -King}, {D1, Queen}, {D4, Knight}, {F3, Bishop}});
    EXPECT_EQ(isAttacked(D4, White), 1);
    EXPECT_EQ(isAttacked(D1, White), 1);  // the king defends its queen
    EXPECT_EQ(isAttacked(E8, White), 0);
    // The king on e8 covers the empty d7, while e6 is two ranks away from it.
    EXPECT_EQ(isAttacked(D7, Black), 1);
    EXPECT_EQ(isAttacked(E6, Black), 0);
}

TEST_F(Attacks, CastlingThroughAnAttackedSquare) {
    setStartPosition();
    EXPECT_EQ(isAttacked(F1, Black), 0);
    // Emptying e2 opens the diagonal c4, d3, e2, f1 for the bishop. It ends at the board's edge on
    // f1, so g1 stays unattacked: the king would pass through an attacked square but not land on
    // one.
    pos.board[F1] = 0;
    pos.board[G1] = 0;
    pos.board[E2] = 0;
    pos.board[C4] = -Bishop;
    // The squares were changed directly in pos.board, so the position is rebuilt before the next
    // question.
    rebuildPosition();
    EXPECT_EQ(isAttacked(F1, Black), 1);
    EXPECT_EQ(isAttacked(G1, Black), 0);
}

TEST_F(Attacks, SquareOutsideTheBoardIsNotAttacked) {
    setStartPosition();
    // 64 and -1 lie just beyond the two ends of the valid range 0 to 63.
    EXPECT_EQ(isAttacked(64, White), 0);
    EXPECT_EQ(isAttacked(-1, Black), 0);
}

}  // namespace
