#include "tools/tbgen_board.h"

#include <algorithm>
#include <cstdlib>

GenTables genTables;

namespace {

uint64_t bitOfSquare(int s) { return uint64_t(1) << s; }

bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// As the rays: east, west, north, south, north-east, south-east, north-west, south-west.
constexpr int Directions[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

}  // namespace

void initGenTables() {
    static bool built = false;
    if (built) return;
    static const int Jumps[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
    for (int s = 0; s < 64; ++s) {
        const int f = s & 7, r = s >> 3;
        uint64_t knight = 0, king = 0;
        for (const auto& j : Jumps)
            if (onBoard(f + j[0], r + j[1])) knight |= bitOfSquare((r + j[1]) * 8 + f + j[0]);
        for (const auto& d : Directions)
            if (onBoard(f + d[0], r + d[1])) king |= bitOfSquare((r + d[1]) * 8 + f + d[0]);
        genTables.knight[s] = knight;
        genTables.king[s] = king;
        genTables.pawnAttacks[0][s] =
            r < 7 ? king & ~bitOfSquare(s + 8) & (uint64_t(0xFF) << (8 * (r + 1))) : 0;
        genTables.pawnAttacks[1][s] =
            r > 0 ? king & ~bitOfSquare(s - 8) & (uint64_t(0xFF) << (8 * (r - 1))) : 0;
        for (int t = 0; t < 64; ++t) {
            genTables.between[s][t] = 0;
            genTables.line[s][t] = 0;
        }
        for (int d = 0; d < 8; ++d) {
            uint64_t passed = 0;
            for (int ff = f + Directions[d][0], rr = r + Directions[d][1]; onBoard(ff, rr);
                 ff += Directions[d][0], rr += Directions[d][1]) {
                const int t = rr * 8 + ff;
                genTables.between[s][t] = passed;
                genTables.line[s][t] = d < 4 ? 1 : 2;
                passed |= bitOfSquare(t);
            }
            genTables.rays[d][s] = passed;
        }
    }
    built = true;
}

bool enemyPawnBeside(const GenBoard& b, int square, int enemy) {
    for (int j = 0; j < b.count; ++j) {
        const GenMan m = b.men[j];
        if (m.colour == enemy && m.type == 1 && m.square >> 3 == square >> 3 &&
            (m.square == square - 1 || m.square == square + 1))
            return true;
    }
    return false;
}

GenBoard boardOfPlacement(int id, const TablePlacement& p, int side) {
    int counts[10];
    tableMaterial(id, counts);
    GenBoard b{};
    b.side = side;
    b.epSquare = p.epSquare == NoEpSquare ? -1 : p.epSquare;
    const int* lists[2] = {p.first, p.second};
    for (int c = 0; c < 2; ++c) {
        b.men[c] = {int8_t(lists[c][0]), int8_t(KingType), int8_t(c)};
        b.byColour[c] |= bitOfSquare(lists[c][0]);
    }
    b.count = 2;
    for (int c = 0; c < 2; ++c)
        for (int type = 1; type <= 5; ++type)
            for (int slot = 0; slot < counts[5 * c + type - 1]; ++slot) {
                const int s = lists[c][4 * type + slot];
                b.men[b.count++] = {int8_t(s), int8_t(type), int8_t(c)};
                b.byColour[c] |= bitOfSquare(s);
            }
    return b;
}

GenBoard tableBoard(int id) {
    int counts[10];
    tableMaterial(id, counts);
    GenBoard b{};
    b.men[0] = {0, int8_t(KingType), 0};
    b.men[1] = {0, int8_t(KingType), 1};
    b.count = 2;
    for (int c = 0; c < 2; ++c)
        for (int type = 1; type <= 5; ++type)
            for (int k = 0; k < counts[5 * c + type - 1]; ++k)
                b.men[b.count++] = {0, int8_t(type), int8_t(c)};
    return b;
}

void squareLists(const GenBoard& b, int* white, int* black) {
    int* lists[2] = {white, black};
    int used[2][6] = {};
    std::fill(white, white + SquareListSize, 0);
    std::fill(black, black + SquareListSize, 0);
    for (int i = 0; i < b.count; ++i) {
        const GenMan m = b.men[i];
        if (m.type == KingType)
            lists[int(m.colour)][0] = m.square;
        else
            lists[int(m.colour)][4 * m.type + used[int(m.colour)][int(m.type)]++] = m.square;
    }
}

void menCounts(const GenBoard& b, int counts[10]) {
    std::fill(counts, counts + 10, 0);
    for (int i = 0; i < b.count; ++i)
        if (b.men[i].type != KingType) ++counts[5 * b.men[i].colour + b.men[i].type - 1];
}
