// Static exchange on hand-checked positions: plain recaptures, batteries seen through the
// capturer, and the king that may only take last.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "position/attacks.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/tables.h"
#include "search/exchange.h"
#include "support/epd_lines.h"
#include "support/fixtures.h"
#include "support/move_lists.h"
#include "support/perft_suite.h"

namespace {

struct ExchangeCase {
    const char* name;
    const char* fen;
    int from, to, side;
    int expected;
};
void PrintTo(const ExchangeCase& c, std::ostream* os) { *os << c.name; }

const ExchangeCase Cases[] = {
    {"pawn takes knight defended by a pawn", "4k3/8/4p3/3n4/4P3/8/8/4K3 w - - 0 1", E4, D5, White, 200},
    {"queen takes pawn defended by a pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", D1, D5, White, -800},
    {"undefended victim", "4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", D1, D5, White, 300},
    {"empty target, mover lost", "4k3/8/2p5/8/8/8/8/3QK3 w - - 0 1", D1, D5, White, -900},
    {"black pawn takes defended knight", "4k3/8/8/4p3/3N4/2P5/8/4K3 b - - 0 1", E5, D4, Black, 200},
    // The rook on d1 backs the capturer on d2: the battery wins the pawn.
    {"doubled rooks, capturer in front", "3r2k1/8/8/3p4/8/8/3R4/3R2K1 w - - 0 1", D2, D5, White, 100},
    {"single rook against rook defence", "3r2k1/8/8/3p4/8/8/3R4/6K1 w - - 0 1", D2, D5, White, -400},
    // The queen behind the bishop joins once the bishop has taken.
    {"queen behind bishop", "6k1/8/2n3n1/4p3/8/2B2N2/1Q6/7K w - - 0 1", F3, E5, White, 100},
    {"bishop without the queen", "6k1/8/2n3n1/4p3/8/2B2N2/8/7K w - - 0 1", F3, E5, White, -200},
    // A black rook behind the white capturer recaptures through it.
    {"enemy rook behind the capturer", "6k1/8/8/3p4/8/7K/3R4/3r4 w - - 0 1", D2, D5, White, -400},
    // A rook on the bishop's diagonal does not move that way.
    {"rook behind bishop is no x-ray", "6k1/8/4p3/3p4/2B5/1R6/8/6K1 w - - 0 1", C4, D5, White, -200},
    // The black king may not retake while the rook watches the square.
    {"king cannot retake a guarded square", "8/8/4k3/3n4/4P3/8/8/3RK3 w - - 0 1", E4, D5, White, 300},
    {"king retakes an unguarded square", "8/8/4k3/3n4/4P3/8/8/4K3 w - - 0 1", E4, D5, White, 200},
};

class ExchangeTable : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(ExchangeTable, GainAfterBestRecaptures) {
    const ExchangeCase& c = GetParam();
    setPositionFromFen(c.fen);
    EXPECT_EQ(staticExchange(c.from, c.to, c.side), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Positions, ExchangeTable, ::testing::ValuesIn(Cases));

TEST(Exchange, ValuesBySignedCode) {
    EXPECT_EQ(ExchangeValue[King], 30001);
    for (int type = Empty; type <= King; ++type) EXPECT_EQ(exchangeValueOf(-type), ExchangeValue[type]);
}

TEST(Exchange, AttackersOfBothColours) {
    // d5: white pawn e4, knight c3 and the front rook d2 (d1 is hidden behind it); black pawn
    // e6 and king c6. The occupant of d5 is not its own attacker.
    setPositionFromFen("8/8/2k1p3/3p4/4P3/2N5/3R4/3RK3 w - - 0 1");
    const Bitboard expected =
        squareMask[E4] | squareMask[C3] | squareMask[D2] | squareMask[E6] | squareMask[C6];
    EXPECT_EQ(attackersOf(D5), expected);
}

// The exchange played out on the board, one capture made at a time: each side takes with its
// least valuable man (the lowest square among equals) or stops, and the attackers are found
// afresh on the board each time, so the men uncovered behind a capturer come from the board
// itself. The value for 'mover' of what follows, the man on 'to' being the other side's.
int playedExchange(int mover, int to, int ply) {
    const Bitboard mine = attackersOf(to) & (mover == White ? pos.whitePieces : pos.blackPieces);
    const Position& p = pos;
    const Bitboard kinds[6] = {p.whitePawns | p.blackPawns,     p.whiteKnights | p.blackKnights,
                               p.whiteBishops | p.blackBishops, p.whiteRooks | p.blackRooks,
                               p.whiteQueens | p.blackQueens,   squareMask[kingSquareOf(mover)]};
    int type = 0, from = 64;
    for (int t = 0; t < 6 && !type; ++t)
        if (mine & kinds[t]) type = t + 1, from = firstSquare(mine & kinds[t]);
    if (!type) return 0;
    const int victim = pos.board[to] < 0 ? -pos.board[to] : pos.board[to];
    // Taking the king ends the exchange: nothing after it can matter to the sides before.
    if (victim == King) return ExchangeValue[King];
    const Move m = makeMoveWord(from, to, type, victim);
    makeMove(mover, ply, m);
    const int value = ExchangeValue[victim] - playedExchange(mover ^ 1, to, ply + 1);
    unmakeMove(mover, ply, m);
    return value > 0 ? value : 0;
}

}  // namespace

// Every capture of the positions of the perft table and of two EPD suites, and of the positions
// one move after them,
// against the exchange played out on the board (en passant, which the exchange does not model,
// and the king's own first captures, whose depth below the king's loss is not defined, apart).
TEST(Exchange, MatchesTheExchangePlayedOnTheBoard) {
    std::vector<std::string> fens;
    for (const PerftLine& line : readPerftSuite()) fens.push_back(line.fen);
    for (const char* suite : {"bratko_kopec.epd", "silent_but_deadly.epd"})
        for (const std::string& line : readEpdLines(suite)) fens.push_back(line);
    int compared = 0;
    for (const std::string& fen : fens) {
        setPositionFromFen(fen.c_str());
        resetMoveStack();
        const int root = game.sideToMove;
        generateLegalMoves(root, 0);
        std::vector<Move> first(moveListStart[0], moveListStart[1]);
        first.push_back(0);  // the position itself
        for (Move before : first) {
            if (before) makeMove(root, 0, before);
            const int side = before ? root ^ 1 : root;
            Move* end = generateCaptures(1, side, moveStack + 300);
            for (Move* c = moveStack + 300; c < end; ++c) {
                const int from = moveFrom(*c), to = moveTo(*c);
                if (movePiece(*c) == King || pos.board[to] == 0) continue;
                const Move m = makeMoveWord(from, to, movePiece(*c), moveCaptured(*c));
                makeMove(side, 1, m);
                const int played = ExchangeValue[moveCaptured(*c)] - playedExchange(side ^ 1, to, 2);
                unmakeMove(side, 1, m);
                EXPECT_EQ(staticExchange(from, to, side), played)
                    << fen << " " << moveText(before) << " " << moveText(*c);
                ++compared;
            }
            if (before) unmakeMove(root, 0, before);
        }
    }
    EXPECT_GT(compared, 15000);
}
