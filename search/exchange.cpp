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
    Bitboard attackers = (attackersOf(to) & clearMask[from]) | sliderBehind(to, from);
    int gain[40];
    gain[0] = exchangeValueOf(pos.board[to]);
    int onTarget = exchangeValueOf(pos.board[from]);
    int n = 0;
    int mover = side ^ 1;
    while (attackers) {
        Bitboard own = mover == White ? pos.whitePieces : pos.blackPieces;
        Bitboard mine = attackers & own;
        if (!mine) break;
        Bitboard byType[6];
        if (mover == White) {
            byType[0] = pos.whitePawns, byType[1] = pos.whiteKnights, byType[2] = pos.whiteBishops;
            byType[3] = pos.whiteRooks, byType[4] = pos.whiteQueens;
            byType[5] = unsigned(pos.whiteKingSquare) < 64 ? squareMask[pos.whiteKingSquare] : 0;
        } else {
            byType[0] = pos.blackPawns, byType[1] = pos.blackKnights, byType[2] = pos.blackBishops;
            byType[3] = pos.blackRooks, byType[4] = pos.blackQueens;
            byType[5] = unsigned(pos.blackKingSquare) < 64 ? squareMask[pos.blackKingSquare] : 0;
        }
        int capturer = 64, type = 0;
        for (int t = 0; t < 6; ++t) {
            Bitboard set = mine & byType[t];
            if (set) {
                capturer = firstSquare(set);
                type = t + 1;
                break;
            }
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
