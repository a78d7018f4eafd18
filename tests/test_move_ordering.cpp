// The phased selectors, the evasion list, killer and history bookkeeping, and the test that a
// remembered move still fits the position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "position/attacks.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "search/move_ordering.h"
#include "search/search_state.h"
#include "support/fixtures.h"
#include "support/move_lists.h"
#include "support/perft_suite.h"

namespace {

// Generator output of the side to move, captures first, written far above the lists under test.
std::vector<Move> pseudoLegalMoves() {
    Move* scratch = moveStack + 6000;
    Move* end = generateQuiets(0, game.sideToMove, generateCaptures(0, game.sideToMove, scratch));
    return std::vector<Move>(scratch, end);
}

Move findMove(const std::string& text) {
    for (Move m : pseudoLegalMoves())
        if (moveText(m) == text) return m;
    ADD_FAILURE() << "no move " << text;
    return 0;
}

std::vector<std::string> legalMoveTexts() {
    std::vector<std::string> out;
    const int side = game.sideToMove;
    for (Move m : pseudoLegalMoves()) {
        makeMove(side, 0, m);
        if (!isAttacked(side == White ? pos.whiteKingSquare : pos.blackKingSquare, side ^ 1))
            out.push_back(moveText(m));
        unmakeMove(side, 0, m);
    }
    return out;
}

// A fresh node at ply 2 whose list begins part-way into the stack.
constexpr int Ply = 2;

void setNode(const char* fen, int phase) {
    setPositionFromFen(fen);
    clearSearchState();
    clearHistory();
    resetMoveStack();
    moveListStart[1] = moveListStart[2] = moveStack + 100;
    plyState[Ply] = plyState[0];  // en passant and castling as set up
    searchStack[Ply].phase = phase;
}

std::vector<std::string> drainSelectMove() {
    std::vector<std::string> out;
    for (int i = 0; i < 300; ++i) {
        Move m = selectMove(game.sideToMove, Ply, 0);
        if (m == 0) break;
        out.push_back(moveText(m));
    }
    return out;
}

// White to move: exd5 wins a rook, Nxd5 wins 200, Nxb5 is an even trade, Qxd7 loses the queen
// to the king.
const char* const OrderingFen = "4k3/3p4/p7/1n1r4/4P3/2N4Q/PP6/7K w - - 0 1";

TEST(SelectMove, PhasesInOrder) {
    setNode(OrderingFen, PickTableMove);
    SearchPly& sp = searchStack[Ply];
    sp.hashMove = findMove("a2a3");
    searchState.followPv = 1;
    searchState.previousPv[Ply] = findMove("b2b4");
    sp.killer1 = findMove("h1g1");
    sp.killer2 = findMove("h3h5");
    history[White][findMove("a2a4") & 4095] = 40;
    history[White][findMove("e4e5") & 4095] = 30;
    history[White][findMove("h3e3") & 4095] = 20;
    history[White][findMove("h1g2") & 4095] = 10;
    // Already played as table move and killer: their history must not bring them back.
    history[White][findMove("a2a3") & 4095] = 2000;
    history[White][findMove("h1g1") & 4095] = 1000;

    const std::vector<std::string> expected = split(
        "a2a3 b2b4 "            // table move, PV move
        "e4d5 c3d5 c3b5 "       // captures of value >= 0, best first
        "h1g1 h3h5 "            // killers
        "a2a4 e4e5 h3e3 h1g2 "  // four by history
        "h3d7 "                 // the losing capture heads the rest
        "c3a4 c3e2 c3d1 c3b1 h3h8 h3h7 h3h6 h3e6 h3f5 h3h4 h3g4 h3g3 h3f3 h3d3 h3h2 h3g2 h3f1 "
        "h1h2 b2b4 b2b3");  // the PV move is not excluded from the rest
    EXPECT_EQ(drainSelectMove(), expected);
    EXPECT_EQ(selectMove(White, Ply, 0), 0u);
    EXPECT_EQ(moveListStart[Ply], moveStack + 100);
    EXPECT_GT(moveListStart[Ply + 1], moveListStart[Ply]);
}

// Whatever the remembered moves, every pseudo-legal move comes out exactly once.
struct RememberedMoves {
    const char* name;
    const char* hashMove;
    const char* killer1;
    const char* killer2;
    const char* first;  // expected first moves
    bool tableMoveChecks =
        false;  // the table move carries the check bit, as one from a shallower search does
};
void PrintTo(const RememberedMoves& c, std::ostream* os) { *os << c.name; }

const RememberedMoves RememberedCases[] = {
    {"table move is a capture", "c3d5", "h1g1", "h3h5", "c3d5 e4d5 c3b5 h1g1 h3h5"},
    {"killer equal to table move", "h1g1", "h1g1", "h3h5", "h1g1 e4d5 c3d5 c3b5 h3h5"},
    {"no table move, stale killer", "", "g2g4", "h3h5", "e4d5 c3d5 c3b5 h3h5"},
    {"killers that turned into captures", "", "h3d7", "c3d5", "e4d5 c3d5 c3b5 h3d7"},
    {"checking capture as table move", "h3d7", "h1g1", "h3h5", "h3d7 e4d5 c3d5 c3b5 h1g1 h3h5", true},
    {"quiet check as table move", "h3e6", "h1g1", "h3h5", "h3e6 e4d5 c3d5 c3b5 h1g1 h3h5", true},
};

// A killer as a sibling node stored it: a quiet word for whatever piece stands on its from
// square (a pawn if none), which may no longer fit this position.
Move killerWord(const char* text) {
    const int from = (text[0] - 'a') + 8 * (text[1] - '1');
    const int to = (text[2] - 'a') + 8 * (text[3] - '1');
    const int piece = pos.board[from] ? std::abs(pos.board[from]) : Pawn;
    return makeMoveWord(from, to, piece);
}

class SelectMoveRemembered : public ::testing::TestWithParam<RememberedMoves> {};

TEST_P(SelectMoveRemembered, EveryMoveOnce) {
    const RememberedMoves& c = GetParam();
    setNode(OrderingFen, PickTableMove);
    SearchPly& sp = searchStack[Ply];
    sp.hashMove = *c.hashMove ? findMove(c.hashMove) : 0;
    if (c.tableMoveChecks) sp.hashMove |= MoveGivesCheck;
    sp.killer1 = killerWord(c.killer1);
    sp.killer2 = killerWord(c.killer2);

    std::vector<std::string> got = drainSelectMove();
    const std::vector<std::string> first = split(c.first);
    ASSERT_GE(got.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + long(first.size())), first) << c.name;

    std::vector<std::string> all;
    for (Move m : pseudoLegalMoves()) all.push_back(moveText(m));
    std::sort(all.begin(), all.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, all) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectMoveRemembered, ::testing::ValuesIn(RememberedCases));

TEST(SelectMove, FewerThanFourQuietMovesByHistoryThenNothing) {
    setNode("k7/8/8/8/8/8/8/7K w - - 0 1", PickTableMove);
    history[White][findMove("h1g1") & 4095] = 30;
    history[White][findMove("h1g2") & 4095] = 20;
    history[White][findMove("h1h2") & 4095] = 10;
    EXPECT_EQ(drainSelectMove(), split("h1g1 h1g2 h1h2"));
    EXPECT_EQ(selectMove(White, Ply, 0), 0u);
    EXPECT_EQ(selectMove(White, Ply, 0), 0u);
}

TEST(SelectMove, RootReturnsListByIndexAndUnknownPhaseNothing) {
    setNode(OrderingFen, PickRoot);
    const Move list[3] = {findMove("e4d5"), findMove("a2a3"), findMove("h3d7")};
    std::copy(list, list + 3, moveStack);
    moveListStart[1] = moveStack + 3;
    searchStack[0].phase = PickRoot;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(selectMove(White, 0, i), list[i]);
    EXPECT_EQ(selectMove(White, 0, 3), 0u);
    searchStack[Ply].phase = 11;
    EXPECT_EQ(selectMove(White, Ply, 0), 0u);
}

// Nodes in check: the evasion list holds exactly the legal moves, best first.
struct EvasionCase {
    const char* name;
    const char* fen;
    const char* first;  // expected leading moves
};
void PrintTo(const EvasionCase& c, std::ostream* os) { *os << c.name; }

const EvasionCase EvasionCases[] = {
    {"single reply", "k7/8/8/8/8/8/6P1/r6K w - - 0 1", "h1h2"},
    {"king takes the queen", "4k3/8/8/2b5/8/8/3q4/R3K2R w KQ - 0 1", "e1d2 e1f1"},
    {"en passant removes the checker", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", "c5d4"},
    {"promotions by capture, equal values in generation order", "3rk3/4P3/8/8/8/8/8/3K4 w - - 0 1",
     "e7d8q e7d8r e7d8b e7d8n"},
};

class EvasionTable : public ::testing::TestWithParam<EvasionCase> {};

TEST_P(EvasionTable, ExactlyTheLegalMoves) {
    const EvasionCase& c = GetParam();
    setNode(c.fen, PickEvasions);
    const int side = game.sideToMove;
    std::vector<std::string> got;
    for (int i = 0; i < 300; ++i) {
        Move m = selectEvasion(side, Ply, i);
        if (m == 0) break;
        got.push_back(moveText(m));
    }
    EXPECT_EQ(selectEvasion(side, Ply, int(got.size())), 0u);
    EXPECT_EQ(moveListStart[Ply + 1] - moveListStart[Ply], long(got.size()));
    const std::vector<std::string> first = split(c.first);
    ASSERT_GE(got.size(), first.size()) << c.name;
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + long(first.size())), first) << c.name;
    std::vector<std::string> legal = legalMoveTexts();
    std::sort(legal.begin(), legal.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, legal) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Positions, EvasionTable, ::testing::ValuesIn(EvasionCases));

TEST(SelectEvasion, SingleReplyThenNothing) {
    setNode("k7/8/8/8/8/8/6P1/r6K w - - 0 1", PickEvasions);
    EXPECT_EQ(moveText(selectEvasion(White, Ply, 0)), "h1h2");
    EXPECT_EQ(selectEvasion(White, Ply, 1), 0u);
    // The list is built once: later calls at any index read it.
    EXPECT_EQ(moveText(selectEvasion(White, Ply, 0)), "h1h2");
}

TEST(KillersHistory, KillerCountsAndSwap) {
    setNode(OrderingFen, PickTableMove);
    SearchPly& sp = searchStack[Ply];
    const Move a = findMove("a2a3"), b = findMove("h1g1");
    updateKillersHistory(White, 1, 50, Ply, 16, a | MoveGivesCheck);
    EXPECT_EQ(sp.killer1, a);  // stored without the check bit
    EXPECT_EQ(sp.killer1Count, 1);
    updateKillersHistory(White, 1, 50, Ply, 16, b);
    EXPECT_EQ(sp.killer1, a);
    EXPECT_EQ(sp.killer2, b);
    updateKillersHistory(White, 1, 50, Ply, 16, b);  // b now has more hits than a
    EXPECT_EQ(sp.killer1, b);
    EXPECT_EQ(sp.killer1Count, 2);
    EXPECT_EQ(sp.killer2, a);
    EXPECT_EQ(sp.killer2Count, 1);
    EXPECT_EQ(history[White][b & 4095], 2u * 16 * 16);

    // Without a cut-off the node's best line supplies the move.
    sp.pv[Ply] = findMove("e4e5");
    sp.pvLength = Ply + 1;
    updateKillersHistory(White, 0, 10, Ply, 24, 0);
    EXPECT_EQ(sp.killer2, findMove("e4e5"));
    EXPECT_EQ(history[White][findMove("e4e5") & 4095], 24u * 24);

    clearKillers();
    EXPECT_EQ(sp.killer1 | sp.killer2, 0u);
    EXPECT_EQ(sp.killer1Count + sp.killer2Count, 0);
}

TEST(KillersHistory, CapturesAndPromotions) {
    // Ordinary capture: neither killer nor history. En passant: history only (its square is
    // empty). Quiet promotion: history only.
    setNode("4k3/1P6/8/3pP3/8/8/8/4K3 w - d6 0 1", PickTableMove);
    SearchPly& sp = searchStack[Ply];
    const Move ep = findMove("e5d6"), promotion = findMove("b7b8r");
    ASSERT_EQ(moveCaptured(ep), Pawn);
    updateKillersHistory(White, 1, 0, Ply, 8, ep);
    updateKillersHistory(White, 1, 0, Ply, 8, promotion);
    EXPECT_EQ(sp.killer1 | sp.killer2, 0u);
    EXPECT_EQ(history[White][ep & 4095], 64u);
    EXPECT_EQ(history[White][promotion & 4095], 64u);

    setNode("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", PickTableMove);
    const Move take = findMove("e4d5");
    updateKillersHistory(White, 1, 0, Ply, 8, take);
    EXPECT_EQ(searchStack[Ply].killer1 | searchStack[Ply].killer2, 0u);
    EXPECT_EQ(history[White][take & 4095], 0u);
}

TEST(KillersHistory, HistorySaturatesAndAges) {
    setNode(OrderingFen, PickTableMove);
    const Move m = findMove("a2a3");
    history[White][m & 4095] = HistoryLimit - 10;
    updateKillersHistory(White, 1, 0, Ply, 8, m);
    EXPECT_EQ(history[White][m & 4095], HistoryLimit);
    updateKillersHistory(White, 1, 0, Ply, 500, m);
    EXPECT_EQ(history[White][m & 4095], HistoryLimit);
    EXPECT_EQ(history[Black][m & 4095], 0u);
    ageHistory();
    EXPECT_EQ(history[White][m & 4095], HistoryLimit / 8);
}

// isMoveValid on remembered moves: table moves, killers from sibling nodes, stale lines.
struct ValidityCase {
    const char* name;
    const char* fen;
    Move move;
    int expected;
    bool reachable = true;  // false: a position no game reaches, set up to test the guard against it
};
void PrintTo(const ValidityCase& c, std::ostream* os) { *os << c.name; }

const char* const Kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char* const KiwipeteBlack = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1";

const ValidityCase ValidityCases[] = {
    {"knight quiet move", Kiwipete, makeMoveWord(E5, C6, Knight), 1},
    {"wrong piece type", Kiwipete, makeMoveWord(E5, C6, Bishop), 0},
    {"opponent's piece", Kiwipete, makeMoveWord(A6, B5, Bishop), 0},
    {"empty from square", Kiwipete, makeMoveWord(D4, D5, Pawn), 0},
    {"mover type 0", Kiwipete, makeMoveWord(E5, C6, Empty), 0},
    {"rook blocked by own pawn", Kiwipete, makeMoveWord(A1, A3, Rook), 0},
    {"queen capture through a knight", Kiwipete, makeMoveWord(F3, F7, Queen, Pawn), 0},
    {"queen takes knight", Kiwipete, makeMoveWord(F3, F6, Queen, Knight), 1},
    {"captured type mismatch", Kiwipete, makeMoveWord(F3, F6, Queen, Bishop), 0},
    {"quiet move onto a piece", Kiwipete, makeMoveWord(F3, F6, Queen), 0},
    {"capture of own piece", Kiwipete, makeMoveWord(F3, E4, Queen, Pawn), 0},
    {"castle king side", Kiwipete, makeMoveWord(E1, G1, King), 1},
    {"castle queen side", Kiwipete, makeMoveWord(E1, C1, King), 1},
    {"black castles king side", KiwipeteBlack, makeMoveWord(E8, G8, King), 1},
    {"black castles queen side", KiwipeteBlack, makeMoveWord(E8, C8, King), 1},
    {"castling right lost", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", makeMoveWord(E1, G1, King), 0},
    {"passage square attacked", "r3k2r/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", makeMoveWord(E1, G1, King), 0},
    {"other wing still free", "r3k2r/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", makeMoveWord(E1, C1, King), 1},
    {"queen side blocked on b1", "4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", makeMoveWord(E1, C1, King), 0},
    {"attacked b1 does not matter", "4k3/8/8/8/8/8/1r6/R3K2R w KQ - 0 1", makeMoveWord(E1, C1, King), 1},
    {"no castling out of check", "4k3/8/8/4r3/8/8/8/R3K2R w KQ - 0 1", makeMoveWord(E1, G1, King), 0},
    {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", makeMoveWord(E5, D6, Pawn, Pawn), 1},
    {"en passant gone", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", makeMoveWord(E5, D6, Pawn, Pawn), 0},
    {"en passant of a non-pawn", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", makeMoveWord(E5, D6, Pawn, Knight), 0},
    {"black en passant", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", makeMoveWord(E4, D3, Pawn, Pawn), 1},
    {"single push blocked", "4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1", makeMoveWord(E2, E3, Pawn), 0},
    {"double push over a piece", "4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1", makeMoveWord(E2, E4, Pawn), 0},
    {"double push onto a piece", "4k3/8/8/8/4p3/8/4P3/4K3 w - - 0 1", makeMoveWord(E2, E4, Pawn), 0},
    {"single push free", "4k3/8/8/8/4p3/8/4P3/4K3 w - - 0 1", makeMoveWord(E2, E3, Pawn), 1},
    {"double push free", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", makeMoveWord(E2, E4, Pawn), 1},
    {"black pawn goes down", "4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", makeMoveWord(E7, E5, Pawn), 1},
    {"pawn going backwards", "4k3/8/8/4p3/8/8/8/4K3 b - - 0 1", makeMoveWord(E5, E6, Pawn), 0},
    {"king capture refused", "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", makeMoveWord(E1, E8, Rook, King), 0, false},
    // Words from an unrelated position (a table collision) must not pass either.
    {"pawn capture straight ahead", "4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1", makeMoveWord(E2, E3, Pawn, Pawn), 0},
    {"pawn reaching the last rank unpromoted", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", makeMoveWord(A7, A8, Pawn),
     0},
    {"promotion", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", makeMoveWord(A7, A8, Pawn, 0, Queen), 1},
    {"promotion short of the last rank", "4k3/8/P7/8/8/8/8/4K3 w - - 0 1",
     makeMoveWord(A6, A7, Pawn, 0, Queen), 0},
    {"rook moving diagonally", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", makeMoveWord(A1, C3, Rook), 0},
    {"knight moving like a bishop", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", makeMoveWord(B1, D3, Knight), 0},
    {"king moving two squares", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", makeMoveWord(E1, E3, King), 0},
};

class ValidityTable : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(ValidityTable, RememberedMove) {
    const ValidityCase& c = GetParam();
    if (c.reachable)
        setPositionFromFen(c.fen);
    else
        setUnjudgedPositionFromFen(c.fen);
    EXPECT_EQ(isMoveValid(0, game.sideToMove, c.move), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Moves, ValidityTable, ::testing::ValuesIn(ValidityCases));

// Every generated move of a varied position passes, so no sound table move is ever refused.
TEST(IsMoveValid, AcceptsEveryGeneratedMove) {
    for (const char* fen :
         {Kiwipete, KiwipeteBlack, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "3rk3/4P3/8/8/8/8/8/3K4 w - - 0 1",
          "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"}) {
        setPositionFromFen(fen);
        for (Move m : pseudoLegalMoves()) {
            if (moveCaptured(m) == King) continue;
            EXPECT_EQ(isMoveValid(0, game.sideToMove, m), 1) << fen << " " << moveText(m);
        }
    }
}

// Perft with the selectors as the only move source: in check the evasion list, otherwise the
// phased selector fed with stale killers from sibling nodes and, as table move, the first move
// of the previous node at the same ply. Any move lost or repeated shows in the counts.
Move previousFirst[MaxPly];

uint64_t selectorPerft(int side, int ply, int depth) {
    const int inCheck = isAttacked(side == White ? pos.whiteKingSquare : pos.blackKingSquare, side ^ 1);
    SearchPly& sp = searchStack[ply];
    sp.phase = inCheck ? PickEvasions : PickTableMove;
    sp.hashMove = previousFirst[ply];
    uint64_t nodes = 0;
    Move first = 0;
    for (int index = 0;; ++index) {
        const Move m = inCheck ? selectEvasion(side, ply, index) : selectMove(side, ply, index);
        if (m == 0) break;
        makeMove(side, ply, m);
        if (!inCheck && isAttacked(side == White ? pos.whiteKingSquare : pos.blackKingSquare, side ^ 1)) {
            unmakeMove(side, ply, m);
            continue;
        }
        nodes += depth == 1 ? 1 : selectorPerft(side ^ 1, ply + 1, depth - 1);
        unmakeMove(side, ply, m);
        if (!first) {
            first = m;
            updateKillersHistory(side, 1, 0, ply, 8 * depth, m);
        }
    }
    previousFirst[ply] = first;
    return nodes;
}

TEST(Selectors, PerftSuiteCountsThroughSelectors) {
    int positions = 0;
    for (const PerftLine& line : readPerftSuite()) {
        const std::string& fen = line.fen;
        // Deepest of the first three counts that stays small.
        int depth = 0;
        uint64_t expected = 0;
        for (int d = 1; d <= 3 && d <= int(line.counts.size()); ++d) {
            if (line.counts[size_t(d - 1)] > 120000) break;
            depth = d;
            expected = line.counts[size_t(d - 1)];
        }
        if (depth == 0) continue;
        setNode(fen.c_str(), PickTableMove);
        std::fill(std::begin(previousFirst), std::end(previousFirst), 0u);
        resetMoveStack();
        plyState[0] = plyState[Ply];
        EXPECT_EQ(selectorPerft(game.sideToMove, 0, depth), expected) << fen << " depth " << depth;
        ++positions;
    }
    EXPECT_GE(positions, 60);
}

}  // namespace
