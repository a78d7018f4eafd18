#include "tools/tbgen_board.h"

#include <algorithm>
#include <cstdlib>

GenTables genTables;

namespace {

uint64_t bitOfSquare(int s) { return uint64_t(1) << s; }

bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

constexpr int Directions[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// Index of the man on square s, -1 when it is empty.
int manOn(const GenBoard& b, int s) {
    for (int i = 0; i < b.count; ++i)
        if (b.men[i].square == s) return i;
    return -1;
}

bool sliderReaches(int type, int from, int to, uint64_t occupied) {
    const int line = genTables.line[from][to];
    const bool aligned = (type == 5 && line != 0) || (type == 4 && line == 1) || (type == 3 && line == 2);
    return aligned && !(genTables.between[from][to] & occupied);
}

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
        }
    }
    built = true;
}

uint64_t pieceReach(int type, int from, uint64_t occupied) {
    if (type == 2) return genTables.knight[from];
    if (type == KingType) return genTables.king[from];
    const int f = from & 7, r = from >> 3;
    const int first = type == 3 ? 4 : 0, last = type == 4 ? 4 : 8;
    uint64_t reach = 0;
    for (int d = first; d < last; ++d)
        for (int ff = f + Directions[d][0], rr = r + Directions[d][1]; onBoard(ff, rr);
             ff += Directions[d][0], rr += Directions[d][1]) {
            reach |= bitOfSquare(rr * 8 + ff);
            if (occupied >> (rr * 8 + ff) & 1) break;
        }
    return reach;
}

bool squareAttacked(const GenBoard& b, int square, int by) {
    const uint64_t occupied = b.occupied();
    for (int i = 0; i < b.count; ++i) {
        const GenMan m = b.men[i];
        if (m.colour != by) continue;
        switch (m.type) {
            case 1:
                if (genTables.pawnAttacks[by][m.square] >> square & 1) return true;
                break;
            case 2:
                if (genTables.knight[m.square] >> square & 1) return true;
                break;
            case KingType:
                if (genTables.king[m.square] >> square & 1) return true;
                break;
            default:
                if (sliderReaches(m.type, m.square, square, occupied)) return true;
        }
    }
    return false;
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

GenBoard movedBoard(const GenBoard& b, int which, int to, int promotion, int epVictim) {
    GenBoard child = b;
    const int us = b.men[which].colour;
    const int victim = manOn(b, epVictim >= 0 ? epVictim : to);
    int mover = which;
    if (victim >= 0) {
        child.byColour[us ^ 1] &= ~bitOfSquare(b.men[victim].square);
        // The last man takes the taken man's place.
        child.men[victim] = child.men[child.count - 1];
        if (mover == child.count - 1) mover = victim;
        --child.count;
    }
    child.byColour[us] ^= bitOfSquare(b.men[which].square) | bitOfSquare(to);
    child.men[mover].square = int8_t(to);
    if (promotion) child.men[mover].type = int8_t(promotion);
    child.side = b.side ^ 1;
    child.epSquare = -1;
    return child;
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
