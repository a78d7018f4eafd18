// The engine's move and the end of the game: move lines, result lines, draw rules and
// resignation.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "driver/engine_move.h"
#include "driver/engine_state.h"
#include "driver/game_end.h"
#include "position/notation.h"
#include "position/setup.h"
#include "position/signatures.h"
#include "search/root_search.h"
#include "search/root_state.h"
#include "search/search_limits.h"
#include "search/search_state.h"
#include "search/time_control.h"
#include "search/transposition.h"
#include "support/fixtures.h"
#include "support/search_setup.h"

namespace {

class GameEndTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { setUpSearchSuite(); }
    void SetUp() override {
        startFreshSearch();
        interfaceStyle.fritzMode = 0;
        engine.resignCount = 0;
        searchLimits.maxDepth = 4;
    }
    // The output of one engine move: a search when from is -1.
    static std::string play(int from = -1, int to = -1, char promo = ' ') {
        testing::internal::CaptureStdout();
        playEngineMove(from, to, promo);
        return testing::internal::GetCapturedStdout();
    }
};

// The output without its thinking lines ("%2d %d %d %8ld" and the line).
std::string announcements(const std::string& output) {
    static const std::regex thinking("^[ 0-9][0-9] -?[0-9]+ [0-9]+ +[0-9]+( .*)?$");
    std::string kept;
    size_t at = 0;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(at, end - at);
        if (!std::regex_match(line, thinking)) kept += line + "\n";
        at = end + 1;
    }
    return kept;
}

TEST_F(GameEndTest, MateInOneIsAnnouncedAfterTheMoveLine) {
    struct {
        const char* fen;
        const char* expected;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "1. ... a1a8\n1-0 {White mates}\n"},
        {"r5k1/8/8/8/8/8/5PPP/6K1 b - -", "1. ... a8a1\n0-1 {Black mates}\n"},
    };
    for (const auto& c : cases) {
        setPositionEngineToMove(c.fen);
        rootState.lastMateScore = 0;
        EXPECT_EQ(announcements(play()), c.expected) << c.fen;
    }
}

TEST_F(GameEndTest, PromotionIsPrintedWithTheUpperCaseLetter) {
    setPositionEngineToMove("8/8/8/8/8/5K1k/p7/8 b - -");
    EXPECT_EQ(announcements(play()), "1. ... a2a1Q\n");
    EXPECT_EQ(game.board[A1], -Queen);
    // A move settled beforehand (pondering) prints the same way.
    setPositionEngineToMove("8/8/8/8/8/5K1k/p7/8 b - -");
    EXPECT_EQ(announcements(play(A2, A1, 'n')), "1. ... a2a1N\n1/2-1/2 {Insufficient material}\n");
    EXPECT_EQ(game.board[A1], -Knight);
}

TEST_F(GameEndTest, ThreefoldRepetitionByTheEnginesMove) {
    setPositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const int moves[][2] = {{G1, F3}, {G8, F6}, {F3, G1}, {F6, G8}, {G1, F3}, {G8, F6}, {F3, G1}};
    for (const auto& m : moves) ASSERT_TRUE(applyGameMove(game, m[0], m[1], ' '));
    gameEngineTakesSide(game);  // Black, whose knight goes home for the third time
    EXPECT_EQ(announcements(play(F6, G8)), "5. ... f6g8\n1/2-1/2 {Drawn by 3-fold repetition}\n");
    EXPECT_EQ(drawRuleCheck(game), 3);

    // The second occurrence is no draw.
    setPositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(applyGameMove(game, moves[i][0], moves[i][1], ' '));
    gameEngineTakesSide(game);
    EXPECT_EQ(announcements(play(F6, G8)), "3. ... f6g8\n");
}

// A placement that comes back is the same position only with the same castling rights and the
// same en-passant capture: the placement's third return after a king's or rook's move that ended
// a right, or after a double step beside an enemy pawn, is the position's second occurrence.
TEST_F(GameEndTest, RepetitionCountsOnlyPositionsWithTheSameRights) {
    struct {
        const char* name;
        const char* fen;
        int before[2];    // a move played first (-1: none)
        int cycle[4][2];  // back to the placement after `before`; the engine plays the last move
    } cases[] = {
        {"king", "4k3/8/8/8/8/8/8/4K2R w K -", {-1, -1}, {{E1, F1}, {E8, D8}, {F1, E1}, {D8, E8}}},
        {"rook", "4k3/8/8/8/8/8/8/4K2R w K -", {-1, -1}, {{H1, G1}, {E8, D8}, {G1, H1}, {D8, E8}}},
        // The king leaves its square in the middle of the game, as in the campaign's perpetual check.
        {"king later", "r3k3/8/8/8/8/8/8/4K1N1 w q -", {G1, F3}, {{E8, D8}, {F3, G1}, {D8, E8}, {G1, F3}}},
        // The position after b2-b4 has the capture c4xb3 en passant; the later ones have not.
        {"en passant", "4k3/8/8/8/2p5/8/1P6/4K3 w - -", {B2, B4}, {{E8, D8}, {E1, D1}, {D8, E8}, {D1, E1}}},
    };
    for (const auto& c : cases) {
        setPositionFromFen(c.fen);
        if (c.before[0] >= 0) {
            ASSERT_TRUE(applyGameMove(game, c.before[0], c.before[1], ' ')) << c.name;
        }
        for (int cycle = 0; cycle < 3; ++cycle) {
            for (int m = 0; m < 3; ++m) {
                ASSERT_TRUE(applyGameMove(game, c.cycle[m][0], c.cycle[m][1], ' ')) << c.name;
            }
            if (cycle == 0) {
                ASSERT_TRUE(applyGameMove(game, c.cycle[3][0], c.cycle[3][1], ' ')) << c.name;
                continue;
            }
            gameEngineTakesSide(game);
            const std::string out = announcements(play(c.cycle[3][0], c.cycle[3][1]));
            const bool claimed = out.find("1/2-1/2 {Drawn by 3-fold repetition}") != std::string::npos;
            EXPECT_EQ(claimed, cycle == 2) << c.name << ", cycle " << cycle << ": " << out;
        }
    }
}

TEST_F(GameEndTest, FiftyMoveRuleNeedsMoreThanOneHundredPlies) {
    struct {
        int plies;
        int expected;
    } cases[] = {{100, 0}, {101, 1}};
    for (const auto& c : cases) {
        setPositionFromFen("4k3/8/8/8/8/8/4P3/R3K3 w - -");
        game.lastIrreversiblePly = -c.plies;
        loadGameIntoPosition(game);
        EXPECT_EQ(drawRuleCheck(game), c.expected) << c.plies;
    }
    // Through the engine's move: the last quiet move reaches 101 plies.
    setPositionFromFen("4k3/8/8/8/8/8/4P3/R3K3 w - -");
    gameEngineTakesSide(game);
    game.lastIrreversiblePly = -100;
    EXPECT_EQ(announcements(play(A1, A2)), "1. ... a1a2\n1/2-1/2 {Drawn by 50-move rule}\n");
    setPositionFromFen("4k3/8/8/8/8/8/4P3/R3K3 w - -");
    gameEngineTakesSide(game);
    game.lastIrreversiblePly = -99;
    EXPECT_EQ(announcements(play(A1, A2)), "1. ... a1a2\n");
}

TEST_F(GameEndTest, InsufficientMaterialAfterACapture) {
    // King and bishop against king: drawn.
    setPositionEngineToMove("8/8/8/4k3/8/8/2B5/4Kn2 w - -");
    EXPECT_EQ(announcements(play(E1, F1)), "1. ... e1f1\n1/2-1/2 {Insufficient material}\n");
    // King and two knights against king: played on.
    setPositionEngineToMove("8/8/8/4k3/8/1NN5/8/4Kn2 w - -");
    EXPECT_EQ(announcements(play(E1, F1)), "1. ... e1f1\n");
}

TEST_F(GameEndTest, FourthSearchBelowThresholdResigns) {
    const char* lost = "rq2k3/8/8/8/8/8/8/4K3 w - -";
    for (int fritz = 0; fritz < 2; ++fritz) {
        interfaceStyle.fritzMode = fritz;
        engine.resignCount = 0;
        for (int search = 1; search <= 4; ++search) {
            setPositionEngineToMove(lost);
            const std::string out = announcements(play());
            const bool resigns = !fritz && search == 4;
            EXPECT_EQ(out == "resign\n", resigns) << "fritz " << fritz << " search " << search << ": " << out;
            EXPECT_EQ(game.plyCount, resigns ? 0 : 1);
        }
    }
    // A search at or above the threshold starts the count again.
    interfaceStyle.fritzMode = 0;
    engine.resignCount = 3;
    setPositionEngineToMove("4k3/8/8/8/8/8/8/RQ2K3 w - -");
    play();
    EXPECT_EQ(engine.resignCount, 0);
}

// A search stopped before its first iteration ends (a clock about to run out) returns the
// material and piece-square balance, for the side to move like every score: a won position
// must not count towards resigning, as Black as well as White.
TEST_F(GameEndTest, NoIterationScoresForTheSideToMove) {
    for (const char* won : {"3qk3/8/8/8/8/8/8/4K3 b - -", "4k3/8/8/8/8/8/8/3QK3 w - -"}) {
        SCOPED_TRACE(won);
        gameClock.fixedTimeMode = 0;
        gameClock.suddenDeath = 1;
        gameClock.incrementTime = 0;
        setClockSeconds(0);  // stops the search at its first root move
        engine.resignCount = 0;
        setPositionEngineToMove(won);
        EXPECT_GT(iterativeDeepening(), 700);
        setPositionEngineToMove(won);
        const std::string out = play();
        EXPECT_EQ(out.find("resign"), std::string::npos) << out;
        EXPECT_EQ(engine.resignCount, 0);
    }
}

TEST_F(GameEndTest, EngineWithoutMovesPlaysNothing) {
    struct {
        const char* fen;
        const char* expected;
    } cases[] = {
        // Announced as soon as the search returns and again after the (absent) move.
        {"7k/5Q2/6K1/8/8/8/8/8 b - -", "1/2-1/2 {stalemate}\n1/2-1/2 {stalemate}\n"},
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", "1-0 {White mates}\n1-0 {White mates}\n"},
    };
    for (const auto& c : cases) {
        setPositionEngineToMove(c.fen);
        EXPECT_EQ(announcements(play()), c.expected) << c.fen;
        EXPECT_EQ(game.plyCount, 0) << c.fen;
    }
}

// A game as long as the record: the plies that no draw rule can see any more are dropped from
// its front, so the engine goes on answering, with the move numbers of the whole game, and a
// game past the fifty-move limit stays past it.
TEST_F(GameEndTest, LongGameMakesRoomAndGoesOn) {
    rootState.moveCount = -1;  // no search yet: the moves below are settled ones
    setPositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const int moves[][2] = {{G1, F3}, {G8, F6}, {F3, G1}, {F6, G8}};
    for (int i = 0; i < 510; ++i) ASSERT_TRUE(applyGameMove(game, moves[i % 4][0], moves[i % 4][1], ' '));
    gameEngineTakesSide(game);
    EXPECT_EQ(announcements(play(F3, G1)), "256. ... f3g1\n1/2-1/2 {Drawn by 50-move rule}\n");
    EXPECT_LE(game.plyCount, FiftyMovePlies + 3);
    EXPECT_EQ(game.plyCount + game.droppedPlies, 511);
    EXPECT_EQ(game.keys[game.plyCount], gameBoardKey(game.board));
    // The shuffle goes on: still the fifty-move rule, with the key list the search needs.
    for (int i = 0; i < 3; ++i) {
        gameEngineTakesSide(game);
        const Move m = Move(moves[(511 + i) % 4][0]) | Move(moves[(511 + i) % 4][1]) << 6;
        const std::string out = announcements(play(moveFrom(m), moveTo(m)));
        EXPECT_NE(out.find("1/2-1/2 {Drawn by 50-move rule}\n"), std::string::npos) << out;
        EXPECT_EQ(out.rfind(std::to_string((512 + i) / 2 + 1) + ". ... ", 0), 0u) << out;
    }
    // A search from here answers with a move.
    gameEngineTakesSide(game);
    EXPECT_EQ(announcements(play()).rfind("258. ... ", 0), 0u);
}

}  // namespace
