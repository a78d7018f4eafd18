// The board model: rebuilding the Position from its board, loading a game, the start position.
#include <gtest/gtest.h>

#include <cstring>

#include "position/board.h"
#include "position/signatures.h"
#include "position/tables.h"
#include "support/fixtures.h"

namespace {

// The fixture adds nothing: the tests work on global state (pos, the root side, the material
// counts, plyState, keyHistory) that can outlive a test, so each one sets the start position or
// loads a game before it checks anything.
class Board : public ::testing::Test {
   protected:
};

TEST_F(Board, StartPositionRebuild) {
    // Set to the opposite of what is expected, so that Black below can only come from
    // setStartPosition and not from an earlier value.
    rootSide = White;
    setStartPosition();
    EXPECT_EQ(rootSide, Black);
    EXPECT_EQ(rootOpponent, White);

    EXPECT_EQ(pos.whitePieces, rankMask[0] | rankMask[1]);
    EXPECT_EQ(pos.blackPieces, rankMask[6] | rankMask[7]);
    // 8 x 100 + 2 x 300 + 2 x 300 + 2 x 500 + 900; the king counts nothing.
    EXPECT_EQ(whiteMaterial, 3900);
    EXPECT_EQ(blackMaterial, 3900);
    EXPECT_EQ(pos.whiteKingSquare, E1);
    EXPECT_EQ(pos.blackKingSquare, E8);
    // Every file holds its ranks 1, 2, 7 and 8.
    for (int f = 0; f < 8; f++)
        EXPECT_EQ(occupancy() & fileMask[f],
                  fileMask[f] & (rankMask[0] | rankMask[1] | rankMask[6] | rankMask[7]))
            << f;

    EXPECT_EQ(pos.whitePawns, rankMask[1]);
    EXPECT_EQ(pos.blackPawns, rankMask[6]);
    EXPECT_EQ(pos.whiteKnights, bitOf(B1) | bitOf(G1));
    EXPECT_EQ(pos.blackBishops, bitOf(C8) | bitOf(F8));
    EXPECT_EQ(pos.whiteQueens, bitOf(D1));
    EXPECT_EQ(pos.blackRooks, bitOf(A8) | bitOf(H8));
    // This set mixes both colours, and the queens are in it as well as in bishopsQueens: D1 and D8
    // appear in both lists.
    EXPECT_EQ(pos.rooksQueens, bitOf(A1) | bitOf(D1) | bitOf(H1) | bitOf(A8) | bitOf(D8) | bitOf(H8));
    EXPECT_EQ(pos.bishopsQueens, bitOf(C1) | bitOf(D1) | bitOf(F1) | bitOf(C8) | bitOf(D8) | bitOf(F8));
    // Kings live only in the colour sets.
    Bitboard typed = pos.whitePawns | pos.whiteKnights | pos.whiteBishops | pos.whiteRooks | pos.whiteQueens;
    // Taking the five typed sets away from White's pieces leaves the king's square alone, so code
    // that needs the king must use whiteKingSquare or the colour set.
    EXPECT_EQ(pos.whitePieces & ~typed, bitOf(E1));
}

TEST_F(Board, ColourSetsFollowTheBoard) {
    setStartPosition();
    for (int s = 0; s < 64; s++) {
        // The sign of a board code is the colour: above 0 White, below 0 Black. Checking both sets
        // on every square also proves that an empty square, code 0, is in neither.
        EXPECT_EQ((pos.whitePieces & bitOf(s)) != 0, pos.board[s] > 0) << s;
        EXPECT_EQ((pos.blackPieces & bitOf(s)) != 0, pos.board[s] < 0) << s;
    }
}

TEST_F(Board, NoKingsAndNonPieceCodes) {
    setStartPosition();
    // The four squares changed next are empty in the start position, so a rebuild that skips their
    // codes must give back exactly these sets and keys.
    const Position start = pos;
    // Codes outside the piece range change nothing.
    pos.board[D4] = 7;
    pos.board[E5] = -7;
    pos.board[A3] = int8_t(127);
    // The two ends of int8_t; the absolute value of -128 does not fit that type, so a range check
    // has to hold on both sides.
    pos.board[H6] = int8_t(-128);
    rebuildPosition();
    EXPECT_EQ(pos.whitePieces, start.whitePieces);
    EXPECT_EQ(pos.blackPieces, start.blackPieces);
    EXPECT_EQ(pos.hashKey, start.hashKey);
    EXPECT_EQ(pos.pawnKey, start.pawnKey);
    EXPECT_EQ(whiteMaterial, 3900);
    EXPECT_EQ(blackMaterial, 3900);

    // Without kings the king squares keep what they held.
    std::memset(pos.board, 0, sizeof pos.board);
    pos.board[C3] = Knight;
    pos.board[F6] = -Queen;
    rebuildPosition();
    EXPECT_EQ(pos.whiteKingSquare, E1);
    EXPECT_EQ(pos.blackKingSquare, E8);
    EXPECT_EQ(pos.whitePieces, bitOf(C3));
    EXPECT_EQ(pos.blackQueens, bitOf(F6));
    EXPECT_EQ(whiteMaterial, 300);
    EXPECT_EQ(blackMaterial, 900);
    // With two pieces on the board the key is the XOR of just their two piece keys; any further
    // term mixed in here would break the equality.
    EXPECT_EQ(pos.hashKey, pieceKey(Knight, C3) ^ pieceKey(-Queen, F6));
}

TEST_F(Board, LoadGame) {
    static GameRecord g;
    std::memset(&g, 0, sizeof g);
    for (int s = 0; s < 64; s++) g.board[s] = InitialBoard[s];
    g.board[E2] = 0;
    g.board[E4] = Pawn;
    g.epSquare = E3;
    // The two sides get different rights, so that a load which swapped them would show.
    g.whiteCastling = CastleQueenSide;
    g.blackCastling = CastleKingSide | CastleQueenSide;
    g.lastIrreversiblePly = 1;
    g.plyCount = 1;
    g.engineSide = White;
    g.keys[0] = 777;
    // A marker at index plyCount, the slot where the search side's list takes the loaded
    // position's own key.
    g.keys[1] = 12345;

    loadGameIntoPosition(g);
    EXPECT_EQ(pos.board[E4], Pawn);
    EXPECT_EQ(pos.board[E2], 0);
    EXPECT_EQ(plyState[0].epSquare, E3);
    EXPECT_EQ(plyState[0].whiteCastling, CastleQueenSide);
    EXPECT_EQ(plyState[0].blackCastling, CastleKingSide | CastleQueenSide);
    EXPECT_EQ(plyState[0].lastIrreversiblePly, 1);
    EXPECT_EQ(repetitionLastIrreversiblePly, 1);
    EXPECT_EQ(rootSide, White);
    EXPECT_EQ(rootOpponent, Black);
    EXPECT_EQ(historyPly, 1);
    // The search side's key list: the game's keys, then the loaded position's; the game itself
    // is read, never written.
    EXPECT_EQ(keyHistory[0], 777u);
    EXPECT_EQ(keyHistory[1], pos.hashKey);
    EXPECT_EQ(g.keys[1], 12345u);
    // A fixed value: changing the piece keys or what goes into the hash makes this fail even when
    // the rest of the load still agrees with itself.
    EXPECT_EQ(pos.hashKey, 0x256678B0CD4C98E4ull);
}

TEST_F(Board, LoadGameNeverWritesPastTheKeyList) {
    static GameRecord g;
    std::memset(&g, 0, sizeof g);
    for (int s = 0; s < 64; s++) g.board[s] = InitialBoard[s];
    g.plyCount = MaxGamePlies;  // keys[512] would land on plyCount itself
    g.engineSide = Black;
    loadGameIntoPosition(g);
    EXPECT_EQ(g.plyCount, MaxGamePlies);
    EXPECT_EQ(g.engineSide, Black);
    // A negative count must not be used as an index either, since keys[-1] lies before the list.
    g.plyCount = -1;
    loadGameIntoPosition(g);
    EXPECT_EQ(g.plyCount, -1);
}

}  // namespace
