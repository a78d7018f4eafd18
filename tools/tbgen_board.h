// The generator's board: at most five men, copied on every move so that any number of threads
// can work on their own positions. Legal moves forward, moves taken back, and the square lists
// of the table index.
#pragma once

#include <bit>
#include <cstdint>

#include "egtb/indexing.h"

constexpr int MostMen = 5;
constexpr int KingType = 6;

struct GenMan {
    int8_t square;
    int8_t type;  // 1 pawn .. 6 king
    int8_t colour;
};

// men[0] is White's king, men[1] Black's; the others follow in any order.
struct GenBoard {
    GenMan men[MostMen];
    int count;
    int side;      // to move
    int epSquare;  // where the side to move may take en passant after a double step, or -1
    uint64_t byColour[2];

    uint64_t occupied() const { return byColour[0] | byColour[1]; }
    int kingSquare(int colour) const { return men[colour].square; }
};

// How a legal move leaves the table: to a position of the same table (the other side to move),
// to another table (a capture or a promotion), or by a double step beside an enemy pawn, where
// the reply may take en passant.
enum class MoveKind { InTable, Conversion, DoubleStepBesideEnemyPawn };

struct GenTables {
    uint64_t knight[64], king[64], pawnAttacks[2][64];
    uint64_t between[64][64];  // squares strictly between two squares on one line
    uint8_t line[64][64];      // 1 same rank or file, 2 same diagonal, 0 neither
    // The squares from s to the board's edge in each direction: east, west, north, south
    // (the lines), then north-east, south-east, north-west, south-west (the diagonals); even
    // directions go up the square numbers.
    uint64_t rays[8][64];
};
extern GenTables genTables;
void initGenTables();

// The board of a table position; the first list is White's.
GenBoard boardOfPlacement(int id, const TablePlacement& p, int side);
// The men of a table in its order (see indexOfMen), squares to be filled by boardOfMen.
GenBoard tableBoard(int id);
// A position of the table of `shape`, its men's squares in the table's order.
inline GenBoard boardOfMen(const GenBoard& shape, const int* men, int side, int epSquare) {
    GenBoard b = shape;
    b.side = side;
    b.epSquare = epSquare == NoEpSquare ? -1 : epSquare;
    for (int m = 0; m < b.count; ++m) {
        b.men[m].square = int8_t(men[m]);
        b.byColour[int(b.men[m].colour)] |= uint64_t(1) << men[m];
    }
    return b;
}
// Square lists of the table index (slot 0 the king, 4t.. the men of type t).
void squareLists(const GenBoard& b, int* white, int* black);
// Ten counts of the men, White's pawns..queens then Black's.
void menCounts(const GenBoard& b, int counts[10]);

inline bool squareAttacked(const GenBoard& b, int square, int by) {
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
            default: {
                // A queen on any line, a rook on a rank or file (1), a bishop on a diagonal (2).
                const int line = genTables.line[m.square][square];
                if ((m.type == 5 ? line != 0 : line == 5 - m.type) &&
                    !(genTables.between[m.square][square] & occupied))
                    return true;
            }
        }
    }
    return false;
}

// A pawn of colour `enemy` stands on a square beside `square` on its rank (where it could
// take en passant a pawn that has just arrived there by a double step).
bool enemyPawnBeside(const GenBoard& b, int square, int enemy);

// The board after man `which` goes to `to`, taking what stands there and becoming `promotion`
// when that is not 0; an en-passant capture names the taken pawn's square. The other side is
// to move, without an en-passant right.
inline GenBoard movedBoard(const GenBoard& b, int which, int to, int promotion, int epVictim = -1) {
    GenBoard child = b;
    const int us = b.men[which].colour;
    const uint64_t taken = uint64_t(1) << (epVictim >= 0 ? epVictim : to);
    int mover = which;
    if (b.byColour[us ^ 1] & taken) {
        int victim = 0;
        while (!(uint64_t(1) << b.men[victim].square & taken)) ++victim;
        child.byColour[us ^ 1] &= ~taken;
        // The last man takes the taken man's place.
        child.men[victim] = child.men[child.count - 1];
        if (mover == child.count - 1) mover = victim;
        --child.count;
    }
    child.byColour[us] ^= uint64_t(1) << b.men[which].square | uint64_t(1) << to;
    child.men[mover].square = int8_t(to);
    if (promotion) child.men[mover].type = int8_t(promotion);
    child.side = b.side ^ 1;
    child.epSquare = -1;
    return child;
}

// Squares a piece (not a pawn) on `from` reaches on an occupancy: along each ray, up to and
// including its first occupied square.
inline uint64_t pieceReach(int type, int from, uint64_t occupied) {
    if (type == 2) return genTables.knight[from];
    if (type == KingType) return genTables.king[from];
    const int first = type == 3 ? 4 : 0, last = type == 4 ? 4 : 8;
    uint64_t reach = 0;
    for (int d = first; d < last; ++d) {
        uint64_t ray = genTables.rays[d][from];
        if (const uint64_t blockers = ray & occupied)
            ray ^=
                genTables.rays[d][d % 2 == 0 ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers)];
        reach |= ray;
    }
    return reach;
}

// Calls visit(child, kind) for every legal move of the side to move, en-passant captures
// included. Stops early when visit returns false. Returns the number of legal moves seen.
template <class Visit>
int forEachLegalMove(const GenBoard& b, Visit&& visit) {
    const int us = b.side, them = us ^ 1;
    const uint64_t occupied = b.occupied();
    int legal = 0;
    auto offer = [&](const GenBoard& child, MoveKind kind) {
        if (squareAttacked(child, child.kingSquare(us), them)) return true;
        ++legal;
        return visit(child, kind);
    };
    for (int i = 0; i < b.count; ++i) {
        const GenMan m = b.men[i];
        if (m.colour != us) continue;
        if (m.type != 1) {
            for (uint64_t to = pieceReach(m.type, m.square, occupied) & ~b.byColour[us]; to; to &= to - 1) {
                const int t = std::countr_zero(to);
                const bool capture = b.byColour[them] >> t & 1;
                if (!offer(movedBoard(b, i, t, 0), capture ? MoveKind::Conversion : MoveKind::InTable))
                    return legal;
            }
            continue;
        }
        const int step = us == 0 ? 8 : -8;
        const int s = m.square, ahead = s + step;
        const bool promotes = us == 0 ? ahead >= 56 : ahead < 8;
        // A move to t, or the four promotions there.
        auto play = [&](int t, MoveKind kind) {
            if (!promotes) return offer(movedBoard(b, i, t, 0), kind);
            for (int promotion = 5; promotion >= 2; --promotion)
                if (!offer(movedBoard(b, i, t, promotion), MoveKind::Conversion)) return false;
            return true;
        };
        if (!(occupied >> ahead & 1)) {
            if (!play(ahead, MoveKind::InTable)) return legal;
            const int twice = ahead + step;
            const bool startRank = us == 0 ? s >> 3 == 1 : s >> 3 == 6;
            if (startRank && !(occupied >> twice & 1)) {
                GenBoard child = movedBoard(b, i, twice, 0);
                MoveKind kind = MoveKind::InTable;
                if (enemyPawnBeside(b, twice, them)) {
                    kind = MoveKind::DoubleStepBesideEnemyPawn;
                    child.epSquare = ahead;
                }
                if (!offer(child, kind)) return legal;
            }
        }
        for (uint64_t to = genTables.pawnAttacks[us][s]; to; to &= to - 1) {
            const int t = std::countr_zero(to);
            if (b.byColour[them] >> t & 1) {
                if (!play(t, MoveKind::Conversion)) return legal;
            } else if (t == b.epSquare) {
                if (!offer(movedBoard(b, i, t, 0, t - step), MoveKind::Conversion)) return legal;
            }
        }
    }
    return legal;
}

// Calls visit(parent) for every legal position of the same table from which the side not to
// move in b reached b by one move: no capture, no promotion, and no double step beside an enemy
// pawn (that move leads to the position with the en-passant right, not to b).
template <class Visit>
void forEachParent(const GenBoard& b, Visit&& visit) {
    const int mover = b.side ^ 1, other = b.side;
    const uint64_t occupied = b.occupied();
    auto offer = [&](int which, int from) {
        const GenBoard parent = movedBoard(b, which, from, 0);
        if (!squareAttacked(parent, parent.kingSquare(other), mover)) visit(parent);
    };
    for (int i = 0; i < b.count; ++i) {
        const GenMan m = b.men[i];
        if (m.colour != mover) continue;
        if (m.type != 1) {
            for (uint64_t from = pieceReach(m.type, m.square, occupied) & ~occupied; from; from &= from - 1)
                offer(i, std::countr_zero(from));
            continue;
        }
        const int back = mover == 0 ? -8 : 8;
        const int s = m.square, once = s + back;
        const int rank = mover == 0 ? s >> 3 : 7 - (s >> 3);
        if (rank < 2 || (occupied >> once & 1)) continue;
        offer(i, once);
        if (rank != 3 || (occupied >> (once + back) & 1)) continue;
        if (!enemyPawnBeside(b, s, other)) offer(i, once + back);
    }
}
