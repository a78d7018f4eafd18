// A position and its colour-flipped twin (ranks mirrored, colours and side to move swapped)
// must score alike from the side to move's point of view. Three rules of the evaluation are
// not symmetric and the positions that meet them are left out of the comparison:
//  - of doubled passed pawns White scores its rearmost and Black its most advanced;
//  - the endgame king table has -5 on a7 but 0 on h7, and Black reads it turned by a half turn;
//  - halving for bishops of one colour shifts the White-view score, so odd totals round
//    towards White's loss on either side of the board.
// The king-danger term is shifted right by 4 the same way: its value and its twin's add up to
// 0 or -1. The scores are compared without it, and that sum is checked on its own.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "eval/trace.h"
#include "position/attacks.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/tables.h"
#include "support/epd_lines.h"
#include "support/eval_setup.h"
#include "support/fixtures.h"

namespace {

// The first four fields of an EPD or FEN line, colour-flipped.
std::string flipFen(const std::string& line) {
    std::istringstream in(line);
    std::string board, side, castling, ep;
    in >> board >> side >> castling >> ep;
    std::vector<std::string> ranks;
    std::stringstream rs(board);
    for (std::string r; std::getline(rs, r, '/');) ranks.push_back(r);
    std::string flipped;
    for (int i = int(ranks.size()) - 1; i >= 0; --i) {
        for (char& ch : ranks[i])
            ch = std::isupper(static_cast<unsigned char>(ch)) ? char(std::tolower(ch))
                                                              : char(std::toupper(ch));
        flipped += ranks[i];
        if (i) flipped += '/';
    }
    std::string rights;
    if (castling != "-") {
        for (char ch : castling)
            rights += std::isupper(static_cast<unsigned char>(ch)) ? char(std::tolower(ch))
                                                                   : char(std::toupper(ch));
        std::string ordered;  // White's rights first again
        for (char ch : std::string("KQkq"))
            if (rights.find(ch) != std::string::npos) ordered += ch;
        rights = ordered;
    } else {
        rights = "-";
    }
    if (ep != "-" && ep.size() == 2) ep[1] = char('1' + ('8' - ep[1]));
    return flipped + " " + (side == "w" ? "b" : "w") + " " + rights + " " + ep;
}

void prepareRoot(const std::string& fen) { setUpEvaluation(fen.c_str()); }

// Where the evaluation's own rules are asymmetric (see the top of the file).
bool asymmetricCase(const EvalTrace& t) {
    for (int f = 0; f < 8; ++f) {
        if ((t.pawns.whitePassedFiles & fileBit(f)) && popCount(pos.whitePawns & fileMask[f]) > 1)
            return true;
        if ((t.pawns.blackPassedFiles & fileBit(f)) && popCount(pos.blackPawns & fileMask[f]) > 1)
            return true;
    }
    if (evalRoot.gamePhase == PhaseEndgame) {
        const int wk = pos.whiteKingSquare, bk = pos.blackKingSquare;
        if (wk == A7 || wk == H7 || bk == A2 || bk == H2) return true;
    }
    return t.sameColouredBishops;
}

struct NodeScore {
    int score;  // without the king-danger term
    int kingDanger;
    bool skip;
};

NodeScore scoreOf(int side, int score, const EvalTrace& t) {
    int danger = 2 * t.kingDanger;
    return {score - (side == White ? danger : -danger), t.kingDanger, asymmetricCase(t)};
}

void expectTwins(const NodeScore& a, const NodeScore& b, const std::string& where) {
    EXPECT_EQ(a.score, b.score) << where;
    EXPECT_TRUE(a.kingDanger + b.kingDanger == 0 || a.kingDanger + b.kingDanger == -1) << where;
}

// The node as it would read after a colour flip (mirror == true) or as it stands.
std::string nodeKey(int side, int ply, bool mirror) {
    std::string key;
    for (int s = 0; s < 64; ++s) {
        int code = mirror ? -pos.board[s ^ 56] : pos.board[s];
        key += char('A' + code + 6);
    }
    int white = plyState[ply].whiteCastling, black = plyState[ply].blackCastling;
    if (mirror) std::swap(white, black);
    key += char('0' + (mirror ? side ^ 1 : side));
    key += char('0' + white);
    key += char('0' + black);
    return key;
}

void walk(int side, int ply, int depth, bool mirror, std::map<std::string, NodeScore>& scores) {
    EvalTrace t;
    int score = traceEvaluation(side, -30001, 30001, ply, t);
    scores[nodeKey(side, ply, mirror)] = scoreOf(side, score, t);
    if (depth == 0) return;
    generateMoves(side, ply);
    for (Move* m = moveListStart[ply]; m < moveListStart[ply + 1]; ++m) {
        makeMove(side, ply, *m);
        int king = side == White ? pos.whiteKingSquare : pos.blackKingSquare;
        if (!isAttacked(king, side ^ 1)) walk(side ^ 1, ply + 1, depth - 1, mirror, scores);
        unmakeMove(side, ply, *m);
    }
}

TEST(EvalSymmetry, FlipHelperRoundTrips) {
    const std::string fen = "r3k2r/p1pp1pb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
    EXPECT_EQ(flipFen(flipFen(fen)), fen);
    EXPECT_EQ(flipFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6"), "4k3/8/8/8/3Pp3/8/8/4K3 b - d3");
}

TEST(EvalSymmetry, SuitePositions) {
    std::vector<std::string> lines = readEpdLines("bratko_kopec.epd", 100);
    for (const auto& l : readEpdLines("silent_but_deadly.epd", 200)) lines.push_back(l);
    for (const auto& l : readEpdLines("pawn_endgame_pet.epd", 100)) lines.push_back(l);
    ASSERT_GE(lines.size(), 200u);
    int compared = 0, skipped = 0;
    for (const std::string& line : lines) {
        for (int plies : {0, 40}) {  // opening and middlegame phases
            prepareRoot(line);
            historyPly = plies;
            prepareEvaluation();
            EvalTrace t;
            NodeScore original =
                scoreOf(game.sideToMove, traceEvaluation(game.sideToMove, -30001, 30001, 0, t), t);
            const std::string flipped = flipFen(line);
            prepareRoot(flipped);
            historyPly = plies;
            prepareEvaluation();
            EvalTrace u;
            NodeScore twin =
                scoreOf(game.sideToMove, traceEvaluation(game.sideToMove, -30001, 30001, 0, u), u);
            if (original.skip || twin.skip) {
                ++skipped;
                continue;
            }
            ++compared;
            expectTwins(original, twin, line + "\n" + flipped);
        }
    }
    EXPECT_GT(compared, 3 * skipped);
}

TEST(EvalSymmetry, PerftTrees) {
    std::vector<std::string> roots = readEpdLines("bratko_kopec.epd", 8);
    for (const auto& l : readEpdLines("silent_but_deadly.epd", 6)) roots.push_back(l);
    for (const auto& l : readEpdLines("pawn_endgame_pet.epd", 6)) roots.push_back(l);
    roots.push_back("r3k2r/p1pp1pb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    int compared = 0, skipped = 0;
    for (const std::string& root : roots) {
        std::map<std::string, NodeScore> original, flipped;
        prepareRoot(root);
        resetMoveStack();
        walk(game.sideToMove, 0, 2, true, original);
        prepareRoot(flipFen(root));
        resetMoveStack();
        walk(game.sideToMove, 0, 2, false, flipped);
        ASSERT_EQ(original.size(), flipped.size()) << root;
        for (const auto& [key, node] : original) {
            auto twin = flipped.find(key);
            ASSERT_NE(twin, flipped.end()) << root;
            if (node.skip || twin->second.skip) {
                ++skipped;
                continue;
            }
            ++compared;
            expectTwins(node, twin->second, root);
        }
    }
    EXPECT_GT(compared, 10000);
    EXPECT_GT(compared, 3 * skipped);
}

}  // namespace
