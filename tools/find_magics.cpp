// Finds the multipliers of the bishops' attack lookup (position/tables.cpp, BishopMagics): for
// each square, a number that sends every occupancy of the square's relevant diagonal squares,
// multiplied and shifted right by 64 minus their count, to an index where no two occupancies
// with different attacks meet. Squares are numbered as the engine numbers them (square s is
// bit 63 - s). The search is a fixed pseudo-random sequence, so the output is always the same;
// paste it over the table in tables.cpp.
//   torvik-find-magics
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using Bitboard = uint64_t;

Bitboard bitOf(int s) { return Bitboard(1) << 63 >> s; }

// Squares a bishop on s reaches on the occupancy, stepping until the first occupied square.
Bitboard bishopWalk(int s, Bitboard occupied) {
    static const int steps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    Bitboard set = 0;
    for (const auto& step : steps) {
        for (int f = s % 8 + step[0], r = s / 8 + step[1]; f >= 0 && f < 8 && r >= 0 && r < 8;
             f += step[0], r += step[1]) {
            set |= bitOf(r * 8 + f);
            if (occupied & bitOf(r * 8 + f)) break;
        }
    }
    return set;
}

// The occupancy that matters: the bishop's diagonals on an empty board, without the edge
// squares (a bishop reaches them whether they are occupied or not).
Bitboard relevantSquares(int s) {
    Bitboard edges = 0;
    for (int i = 0; i < 8; ++i) edges |= bitOf(i) | bitOf(56 + i) | bitOf(8 * i) | bitOf(8 * i + 7);
    return bishopWalk(s, 0) & ~edges;
}

uint64_t state = 0x2545F4914F6CDD1Dull;
uint64_t nextRandom() {  // xorshift64*
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1Dull;
}

}  // namespace

int main() {
    std::printf("const Bitboard BishopMagics[64] = {\n");
    for (int s = 0; s < 64; ++s) {
        const Bitboard mask = relevantSquares(s);
        const int bits = __builtin_popcountll(mask);
        std::vector<Bitboard> occupancies, attacks;
        Bitboard occupied = 0;
        do {
            occupancies.push_back(occupied);
            attacks.push_back(bishopWalk(s, occupied));
            occupied = (occupied - mask) & mask;
        } while (occupied);
        std::vector<Bitboard> seen(size_t(1) << bits);
        std::vector<int> stamp(size_t(1) << bits, -1);
        for (int attempt = 0;; ++attempt) {
            const Bitboard magic = nextRandom() & nextRandom() & nextRandom();
            if (__builtin_popcountll((mask * magic) >> 56) < 6) continue;
            bool good = true;
            for (size_t i = 0; i < occupancies.size() && good; ++i) {
                const size_t index = size_t((occupancies[i] * magic) >> (64 - bits));
                if (stamp[index] != attempt) {
                    stamp[index] = attempt;
                    seen[index] = attacks[i];
                } else if (seen[index] != attacks[i]) {
                    good = false;
                }
            }
            if (good) {
                std::printf("    0x%016llXull,%s", (unsigned long long)magic, s % 4 == 3 ? "\n" : "");
                break;
            }
        }
    }
    std::printf("};\n");
    return 0;
}
