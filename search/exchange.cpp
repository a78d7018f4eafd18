#include "search/exchange.h"

#include "position/attacks.h"
#include "position/tables.h"

namespace {

// Ray index of each step returned by the direction table (-9, -8, -7, -1, 1, 7, 8, 9), by
// step + 9; the first four rays are the straight ones.
constexpr int8_t RayOfStep[19] = {RaySW, RayS, RaySE, 0, 0, 0, 0,     0,    RayW, 0,
                                  RayE,  0,    0,     0, 0, 0, RayNW, RayN, RayNE};
static_assert(RayN < 4 && RayS < 4 && RayE < 4 && RayW < 4 && RayNE >= 4 && RayNW >= 4 && RaySE >= 4 &&
              RaySW >= 4);

// The slider hidden behind the piece on square, seen from target: the first piece on the ray
// beyond square, if it moves along that kind of line.
Bitboard sliderBehind(int target, int square) {
    const int step = direction[target][square];
    if (step == 0) return 0;
    const int ray = RayOfStep[step + 9];
    const Bitboard blockers = rays[ray][square] & (pos.whitePieces | pos.blackPieces);
    if (!blockers) return 0;
    // Nearest blocker: rays toward higher squares meet the lowest one first.
    const int s = step > 0 ? firstSquare(blockers) : lastSquare(blockers);
    return squareMask[s] & (ray < 4 ? pos.rooksQueens : pos.bishopsQueens);
}

}  // namespace

int staticExchange(int from, int to, int side) {
    const Position& p = pos;
    // The first capturer leaves its square: the sliders look through it (the first man behind
    // it on its line is the one the first x-ray would add).
    Bitboard attackers = attackersOf(to, occupancy() & clearMask[from]) & clearMask[from];
    int gain[40];
    gain[0] = exchangeValueOf(p.board[to]);
    // Nobody to take back: the victim is won whole.
    if (!(attackers & (side == White ? p.blackPieces : p.whitePieces))) return gain[0];
    int onTarget = exchangeValueOf(p.board[from]);
    int n = 0;
    int mover = side ^ 1;
    // The recapturing side's men by kind, least valuable first; only the king needs its colour,
    // the other kinds being cut to the side's men by its colour set.
    const Bitboard kinds[5] = {p.whitePawns | p.blackPawns, p.whiteKnights | p.blackKnights,
                               p.whiteBishops | p.blackBishops, p.whiteRooks | p.blackRooks,
                               p.whiteQueens | p.blackQueens};
    const Bitboard kings[2] = {unsigned(p.whiteKingSquare) < 64 ? squareMask[p.whiteKingSquare] : 0,
                               unsigned(p.blackKingSquare) < 64 ? squareMask[p.blackKingSquare] : 0};
    const Bitboard colours[2] = {p.whitePieces, p.blackPieces};
    while (attackers) {
        const Bitboard mine = attackers & colours[mover];
        if (!mine) break;
        int capturer = 64, type = 0;
        for (int t = 0; t < 5; ++t) {
            const Bitboard set = mine & kinds[t];
            if (set) {
                capturer = firstSquare(set);
                type = t + 1;
                break;
            }
        }
        if (type == 0 && (mine & kings[mover])) {
            capturer = firstSquare(mine & kings[mover]);
            type = King;
        }
        if (capturer == 64) break;  // attackers of a colour set but no known type: stale king square
        ++n;
        gain[n] = onTarget - gain[n - 1];
        attackers = (attackers | sliderBehind(to, capturer)) & clearMask[capturer];
        onTarget = ExchangeValue[type];
        mover ^= 1;
        if (n == 39) break;
    }
    for (; n > 0; --n) {
        int a = -gain[n - 1], b = gain[n];
        gain[n - 1] = -(a > b ? a : b);
    }
    return gain[0];
}
