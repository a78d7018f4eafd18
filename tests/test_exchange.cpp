// Static exchange on hand-checked positions: plain recaptures, batteries seen through the
// capturer, and the king that may only take last.
#include <gtest/gtest.h>

#include <ostream>

#include "position/attacks.h"
#include "position/board.h"
#include "position/tables.h"
#include "search/exchange.h"
#include "support/fixtures.h"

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

}  // namespace
