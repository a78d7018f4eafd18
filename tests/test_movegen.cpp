// Emission order of the two generators (the search's move ordering starts from it) and the
// special moves: promotions, en passant, castling conditions, king captures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "position/attacks.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "support/fixtures.h"
#include "support/move_lists.h"
#include "support/perft_suite.h"

namespace {

struct Lists {
    std::vector<Move> captures, quiets;
    std::vector<std::string> captureTexts() const {
        return moveTexts(captures.data(), captures.data() + captures.size());
    }
    std::vector<std::string> quietTexts() const {
        return moveTexts(quiets.data(), quiets.data() + quiets.size());
    }
};

Lists generate(int side) {
    Lists lists;
    Move* end = generateCaptures(0, side, moveStack);
    lists.captures.assign(moveStack, end);
    end = generateQuiets(0, side, moveStack);
    lists.quiets.assign(moveStack, end);
    // generateMoves is the two lists back to back, captures first.
    resetMoveStack();
    generateMoves(side, 0);
    std::vector<Move> both = lists.captures;
    both.insert(both.end(), lists.quiets.begin(), lists.quiets.end());
    EXPECT_EQ(std::vector<Move>(moveListStart[0], moveListStart[1]), both);
    return lists;
}

std::vector<std::string> prefix(const std::vector<std::string>& v, size_t n) {
    return std::vector<std::string>(v.begin(), v.begin() + std::min(n, v.size()));
}

std::vector<std::string> suffix(const std::vector<std::string>& v, size_t n) {
    return std::vector<std::string>(v.end() - std::min(n, v.size()), v.end());
}

const char* const Kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

}  // namespace

TEST(MoveGeneration, StartPositionOrderForBothSides) {
    setPositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    Lists white = generate(White);
    EXPECT_TRUE(white.captures.empty());
    EXPECT_EQ(white.quietTexts(), split("g1h3 g1f3 b1c3 b1a3 h2h4 g2g4 f2f4 e2e4 d2d4 c2c4 b2b4 a2a4 "
                                        "h2h3 g2g3 f2f3 e2e3 d2d3 c2c3 b2b3 a2a3"));
    Lists black = generate(Black);
    EXPECT_TRUE(black.captures.empty());
    EXPECT_EQ(black.quietTexts(), split("b8a6 b8c6 g8f6 g8h6 a7a5 b7b5 c7c5 d7d5 e7e5 f7f5 g7g5 h7h5 "
                                        "a7a6 b7b6 c7c6 d7d6 e7e6 f7f6 g7g6 h7h6"));
    for (Move m : white.quiets)
        EXPECT_EQ(m >> 15, 0u) << moveText(m) << ": no capture, promotion or check bits";
}

TEST(MoveGeneration, MiddlegameOrderForBothSides) {
    setPositionFromFen(Kiwipete);
    Lists white = generate(White);
    EXPECT_EQ(white.captureTexts(), split("e5f7 e5d7 e5g6 e2a6 f3f6 f3h3 d5e6 g2h3"));
    EXPECT_EQ(white.quiets.size(), 40u);
    EXPECT_EQ(prefix(white.quietTexts(), 3), split("e1g1 e1c1 e5c6"));

    Lists black = generate(Black);
    EXPECT_EQ(black.captureTexts(), split("b6d5 f6e4 f6d5 a6e2 h3g2 e6d5 b4c3"));
    EXPECT_EQ(black.quiets.size(), 36u);
    EXPECT_EQ(prefix(black.quietTexts(), 3), split("e8g8 e8c8 b6a4"));

    // The captured type comes from the board: e5f7 and g2h3 take pawns, f3f6 a knight, e2a6 a bishop.
    const int expected[] = {Pawn, Pawn, Pawn, Bishop, Knight, Pawn, Pawn, Pawn};
    for (size_t i = 0; i < white.captures.size() && i < 8; ++i)
        EXPECT_EQ(moveCaptured(white.captures[i]), expected[i]) << moveText(white.captures[i]);
}

TEST(MoveGeneration, PromotionsSplitBetweenTheLists) {
    // A pawn that can push and take on the last rank: queen moves are captures, the rest quiet.
    const struct {
        const char* fen;
        int side;
        const char* captures;
        const char* quietTail;
        int capturedTowardA, capturedTowardH;
    } cases[] = {
        {"r1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", White, "b7b8q b7a8q b7c8q",
         "e1f2 e1e2 e1d2 e1f1 e1d1 b7b8r b7b8b b7b8n b7a8r b7a8b b7a8n b7c8r b7c8b b7c8n", Rook, Knight},
        {"4k3/8/8/8/8/8/1p6/R1N1K3 b - - 0 1", Black, "b2b1q b2a1q b2c1q",
         "e8d7 e8e7 e8f7 e8d8 e8f8 b2b1r b2b1b b2b1n b2a1r b2a1b b2a1n b2c1r b2c1b b2c1n", Rook, Knight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        setPositionFromFen(c.fen);
        Lists lists = generate(c.side);
        EXPECT_EQ(lists.captureTexts(), split(c.captures));
        EXPECT_EQ(lists.quietTexts(), split(c.quietTail));
        ASSERT_EQ(lists.captures.size(), 3u);
        EXPECT_EQ(moveCaptured(lists.captures[0]), 0);
        EXPECT_EQ(moveCaptured(lists.captures[1]), c.capturedTowardA);
        EXPECT_EQ(moveCaptured(lists.captures[2]), c.capturedTowardH);
        EXPECT_EQ(moveCaptured(lists.quiets[5]), 0);
        EXPECT_EQ(moveCaptured(lists.quiets[8]), c.capturedTowardA);
        EXPECT_EQ(moveCaptured(lists.quiets[13]), c.capturedTowardH);
    }
}

TEST(MoveGeneration, EnPassantOnTheEdgeFilesAndOnlyWithASquare) {
    const struct {
        const char* fen;
        int side;
        const char* pawnCaptures;
    } cases[] = {
        {"4k3/8/8/pP6/8/8/8/4K3 w - a6 0 1", White, "b5a6"},
        {"4k3/8/8/6Pp/8/8/8/4K3 w - h6 0 1", White, "g5h6"},
        {"4k3/8/8/8/Pp6/8/8/4K3 b - a3 0 1", Black, "b4a3"},
        {"4k3/8/8/8/6pP/8/8/4K3 b - h3 0 1", Black, "g4h3"},
        {"4k3/8/8/pP6/8/8/8/4K3 w - - 0 1", White, ""},
        {"4k3/8/8/8/6pP/8/8/4K3 b - - 0 1", Black, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        setPositionFromFen(c.fen);
        Lists lists = generate(c.side);
        EXPECT_EQ(lists.captureTexts(), split(c.pawnCaptures));
        for (Move m : lists.captures) EXPECT_EQ(moveCaptured(m), Pawn);
    }
}

TEST(MoveGeneration, CastlingConditions) {
    const struct {
        const char* fen;
        int side;
        const char* castles;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", White, "e1g1 e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", Black, "e8g8 e8c8"},
        {"4k3/4r3/8/8/8/8/8/R3K2R w KQ - 0 1", White, ""},           // in check
        {"4k3/5r2/8/8/8/8/8/R3K2R w KQ - 0 1", White, "e1c1"},       // f1 crossed under attack
        {"4k3/6r1/8/8/8/8/8/R3K2R w KQ - 0 1", White, "e1c1"},       // g1 reached under attack
        {"4k3/3r4/8/8/8/8/8/R3K2R w KQ - 0 1", White, "e1g1"},       // d1
        {"4k3/2r5/8/8/8/8/8/R3K2R w KQ - 0 1", White, "e1g1"},       // c1
        {"4k3/1r6/8/8/8/8/8/R3K2R w KQ - 0 1", White, "e1g1 e1c1"},  // b1 only has to be empty
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", White, "e1g1"},        // b1 occupied
        {"4k3/8/8/8/8/8/8/R3KB1R w KQ - 0 1", White, "e1c1"},        // f1 occupied
        {"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", White, "e1c1"},          // right lost
        {"r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", Black, "e8c8"},        // f8 attacked
        {"r3k2r/8/8/8/8/8/8/3RK3 b kq - 0 1", Black, "e8g8"},        // d8 attacked
        {"r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1", Black, "e8g8 e8c8"},  // b8 attacked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        setPositionFromFen(c.fen);
        std::vector<std::string> castles;
        for (Move m : generate(c.side).quiets)
            if (movePiece(m) == King && (moveTo(m) - moveFrom(m) == 2 || moveFrom(m) - moveTo(m) == 2))
                castles.push_back(moveText(m));
        EXPECT_EQ(castles, split(c.castles));
    }

    // A side that has castled keeps only the Castled bit: no castling move, the rooks come first.
    setPositionFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    plyState[0].whiteCastling = Castled;
    EXPECT_EQ(prefix(generate(White).quietTexts(), 1), split("h1h7"));
}

TEST(MoveGeneration, KingStepsIntoAttackAndKingCapturesAreGenerated) {
    // Legality is the caller's test: the king may step next to the rook's file.
    setPositionFromFen("3rk3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(generate(White).quietTexts(), split("e1f2 e1e2 e1d2 e1f1 e1d1"));

    setUnjudgedPositionFromFen("7k/8/8/8/8/8/8/K6R w - - 0 1");
    Lists lists = generate(White);
    ASSERT_EQ(lists.captureTexts(), split("h1h8"));
    EXPECT_EQ(moveCaptured(lists.captures[0]), King);
    EXPECT_EQ(suffix(lists.quietTexts(), 3), split("a1b2 a1a2 a1b1"));
}

// The quiescence search's generator: the full capture list with the captures of men outside
// the victims (and en passant, unless asked) taken out, promotions kept whatever they take,
// the rest in the same order. Checked on every position of the perft table, both sides to
// move, against a filter of the full list for victim sets cut by kind as the search cuts them.
TEST(MoveGeneration, CapturesOfChosenVictimsAreTheFullListFiltered) {
    int positions = 0;
    for (const PerftLine& suiteLine : readPerftSuite()) {
        const std::string& line = suiteLine.fen;
        setPositionFromFen(line.c_str());
        ++positions;
        const Position& p = pos;
        // Cumulative cuts: pawns, then minor pieces, rooks, queens, everything.
        const Bitboard cuts[] = {0,
                                 p.whitePawns | p.blackPawns,
                                 p.whiteKnights | p.blackKnights | p.whiteBishops | p.blackBishops,
                                 p.whiteRooks | p.blackRooks,
                                 p.whiteQueens | p.blackQueens,
                                 ~Bitboard(0)};
        for (int side : {White, Black}) {
            Move* fullEnd = generateCaptures(0, side, moveStack);
            const std::vector<Move> full(moveStack, fullEnd);
            Bitboard victims = side == White ? p.blackPieces : p.whitePieces;
            for (int cut = 0; cut < 6; ++cut) {
                victims &= ~cuts[cut];
                for (bool enPassant : {true, false}) {
                    std::vector<Move> expected;
                    for (Move m : full) {
                        const bool ep =
                            movePiece(m) == Pawn && moveCaptured(m) == Pawn && pos.board[moveTo(m)] == 0;
                        if (movePromotion(m) || (ep ? enPassant : (victims & bitOf(moveTo(m))) != 0))
                            expected.push_back(m);
                    }
                    Move* end = generateCapturesOf(0, side, moveStack, victims, enPassant);
                    EXPECT_EQ(std::vector<Move>(moveStack, end), expected)
                        << line << " side " << side << " cut " << cut << " en passant " << enPassant;
                }
            }
        }
    }
    EXPECT_GE(positions, 60);
}

namespace {

// The legal list by its definition: the full pseudo-legal list, each move made and kept when
// the mover's king is not attacked afterwards.
std::vector<Move> legalByMaking(int side, int ply) {
    generateMoves(side, ply);
    const std::vector<Move> all(moveListStart[ply], moveListStart[ply + 1]);
    std::vector<Move> legal;
    for (Move m : all) {
        makeMove(side, ply, m);
        if (!isAttacked(kingSquareOf(side), side ^ 1)) legal.push_back(m);
        unmakeMove(side, ply, m);
    }
    return legal;
}

// Every node of the tree below the current position down to 'depth' plies: the legal
// generator's list is the made-and-tested one, order included. Returns the nodes compared.
int compareLegalLists(int side, int depth, int ply, const std::string& line) {
    const std::vector<Move> expected = legalByMaking(side, ply);
    const int count = generateLegalMoves(side, ply);
    const std::vector<Move> legal(moveListStart[ply], moveListStart[ply + 1]);
    EXPECT_EQ(count, int(legal.size()));
    if (legal != expected) {
        ADD_FAILURE() << line << " ply " << ply << ": "
                      << ::testing::PrintToString(moveTexts(legal.data(), legal.data() + legal.size()))
                      << " instead of "
                      << ::testing::PrintToString(
                             moveTexts(expected.data(), expected.data() + expected.size()));
        return 1;
    }
    int nodes = 1;
    if (depth == 0) return nodes;
    for (Move m : legal) {
        makeMove(side, ply, m);
        nodes += compareLegalLists(side ^ 1, depth - 1, ply + 1, line);
        unmakeMove(side, ply, m);
    }
    return nodes;
}

}  // namespace

// The legal generator cuts the lists by the check and the pins instead of making the moves:
// at every node of the perft table's trees (castling, en passant with its pins along the rank,
// promotions, single and double checks) it must give the list that making every move gives.
TEST(MoveGeneration, LegalListIsTheMadeAndTestedList) {
    int nodes = 0;
    for (const PerftLine& suiteLine : readPerftSuite()) {
        setPositionFromFen(suiteLine.fen.c_str());
        resetMoveStack();
        // Two plies everywhere, three where the tree is small.
        const int depth = suiteLine.counts.size() >= 3 && suiteLine.counts[2] < 20000 ? 3 : 2;
        nodes += compareLegalLists(game.sideToMove, depth, 0, suiteLine.fen);
    }
    EXPECT_GT(nodes, 100000);
}

// Positions no game reaches (a king that can be taken, kings side by side, no enemy king) are
// filtered by making the moves, as before.
TEST(MoveGeneration, LegalListOfAPositionNoGameReaches) {
    for (const char* fen : {"7k/8/8/8/8/8/8/K6R w - - 0 1", "7k/8/8/8/8/8/8/K6R b - - 0 1",
                            "8/8/8/3k4/4K3/8/8/8 w - - 0 1", "8/8/8/8/8/8/8/K6R w - - 0 1"}) {
        setUnjudgedPositionFromFen(fen);
        resetMoveStack();
        compareLegalLists(game.sideToMove, 0, 0, fen);
    }
}
