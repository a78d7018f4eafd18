// Root preparation: phase, piece counts and the piece-square tables of this search.
#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "eval/pieces.h"
#include "position/tables.h"

// Rebuilds the root's evaluation data from the current position: prepareEvaluation recounts the
// pieces, picks a phase, copies the constant base tables into pieceSquareTable and outpostTable,
// and then adjusts the copies. The entries it adjusts are overwritten first, so bonuses and
// penalties do not pile up from one root to the next. Order matters: the phase needs the counts,
// the adjustments need fresh copies, and the closing sum needs the finished tables. Values are
// stored from the owner's point of view; sumPieceSquares applies the minus sign for Black.
int32_t pieceSquareTable[2][7][64];
int32_t outpostTable[2][64];

namespace {

// Code 0 goes through the same lookup as the pieces; 64 zeros let it add nothing without a branch.
constexpr int32_t NoPieceSquares[64] = {};

// Lookup by piece code: PieceSquaresByCode[code + 6], code -6..6; code 0 reads a zero table.
constexpr const int32_t* PieceSquaresByCode[13] = {
    pieceSquareTable[Black][King],
    pieceSquareTable[Black][Queen],
    pieceSquareTable[Black][Rook],
    pieceSquareTable[Black][Bishop],
    pieceSquareTable[Black][Knight],
    pieceSquareTable[Black][Pawn],
    NoPieceSquares,
    pieceSquareTable[White][Pawn],
    pieceSquareTable[White][Knight],
    pieceSquareTable[White][Bishop],
    pieceSquareTable[White][Rook],
    pieceSquareTable[White][Queen],
    pieceSquareTable[White][King],
};

// Base tables from White's side, rank 1 first, files a to h.
constexpr int32_t BasePawn[64] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  3,  6,  -7, -7, 6,  3,  0,  3,  6, 9,  12, 12, 9,
    6,  3,  6,  9,  12, 15, 15, 12, 9,  6,  9,  12, 15, 18, 18, 15, 12, 9, 22, 25, 28, 31,
    31, 28, 25, 22, 25, 28, 31, 34, 34, 31, 28, 25, 0,  0,  0,  0,  0,  0, 0,  0,
};

constexpr int32_t BaseKnight[64] = {
    -5, -4, 0, 0, 0,  0,  -4, -5, -4, -3, 5,  5,  5,   5,  -3, -4, 0, 5, 10, 10,  10, 10,
    5,  0,  0, 5, 10, 12, 12, 10, 5,  0,  0,  5,  16,  16, 16, 16, 5, 0, 0,  5,   16, 16,
    16, 16, 5, 0, -4, -3, 5,  5,  5,  5,  -3, -4, -25, -4, 0,  0,  0, 0, -4, -25,
};

constexpr int32_t BaseBishop[64] = {
    -5, 0, 0, 0,  0,  0, 0, -5, 0, 5, 5, 5, 5, 5, 5, 0, 3, 5, 7, 7, 7, 7, 5, 3, 3, 5, 7, 10, 10, 7, 5, 3,
    5,  5, 7, 10, 10, 7, 5, 5,  5, 5, 7, 7, 7, 7, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,  5,  5, 5, 5,
};

constexpr int32_t BaseRook[64] = {
    -3, -3, -1, 5, 5, -1, -3, -3, 0, 0, 0, 5, 5, 0, 0, 0, 0, 0, 0, 5, 5, 0, 0, 0, 0, 0, 0, 5, 5, 0, 0, 0,
    0,  0,  0,  5, 5, 0,  0,  0,  0, 0, 0, 5, 5, 0, 0, 0, 0, 0, 0, 5, 5, 0, 0, 0, 0, 0, 0, 5, 5, 0, 0, 0,
};

constexpr int32_t BaseQueen[64] = {
    -3, -3, -3, -3, -3, -3, -3, -3, -3, 0,  0,  0,  0,  0,  0,  -3, -3, 0,  3,  3,  3, 3,
    0,  -3, -3, 0,  3,  6,  6,  3,  0,  -3, -3, 0,  3,  6,  6,  3,  0,  -3, -3, 0,  3, 3,
    3,  3,  0,  -3, -3, 0,  0,  0,  0,  0,  0,  -3, -3, -3, -3, -3, -3, -3, -3, -3,
};

// Used as a positional table in the endgame only.
constexpr int32_t BaseKing[64] = {
    -15, -10, -10, -10, -10, -10, -10, -15, -10, -10, 0,  0,  0,   0,   -10, -10, -8,  0,   0,   10,  10, 0,
    0,   -8,  -6,  0,   10,  15,  15,  10,  0,   -6,  -4, 10, 15,  15,  15,  15,  10,  -4,  0,   10,  20, 20,
    20,  20,  10,  0,   -5,  10,  15,  15,  15,  15,  10, 0,  -15, -10, -10, -10, -10, -10, -10, -15,
};

constexpr int32_t BaseOutpost[64] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0,
    0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// Outposts next to the enemy king are worth more.
void raiseOutpostsNear(int32_t table[64], int enemyKing) {
    for (int s = 0; s < 64; ++s) {
        // A square worth 0 is no outpost and stays 0 however close the king is. With the enemy
        // king on g7, f6 (distance 1) and e5 (distance 2) are raised, while d5 (distance 3) keeps
        // its base value.
        if (!table[s]) continue;
        int d = chebyshevDistance(s, enemyKing);
        if (d == 1)
            table[s] += OutpostNextToKingBonus;
        else if (d == 2)
            table[s] += OutpostTwoFromKingBonus;
    }
}

}  // namespace

// Low piece weight on either side decides first, so early mass exchanges give an endgame even
// within the opening plies. The weights must already be recounted when this runs.
GamePhase decidePhase(GamePhase previousPhase) {
    GamePhase phase;
    if (whitePieceWeight < EndgamePieceWeight || blackPieceWeight < EndgamePieceWeight) {
        phase = PhaseEndgame;
    } else if (historyPly < OpeningPlies) {
        phase = PhaseOpening;
    } else {
        // Only the side to move at the root is asked about castling; the mask leaves 0 when it has
        // neither right.
        int rights = (rootSide == White ? plyState[0].whiteCastling : plyState[0].blackCastling) &
                     (CastleKingSide | CastleQueenSide);
        // Between OpeningPlies and MiddlegamePlies the opening lasts as long as one castling right
        // remains; from MiddlegamePlies on, rights no longer matter.
        phase = (rights == 0 || historyPly >= MiddlegamePlies) ? PhaseMiddlegame : PhaseOpening;
    }
    // Pawn entries cached under the old phase must not be reused in the new one. An unchanged
    // phase keeps the cache warm for the next search.
    if (phase != previousPhase) clearPawnHash();
    return phase;
}

// Adds up the board from White's view. A white pawn on e2 gives -7 and a black pawn on e7 gives
// +7, so mirrored pawns cancel.
int sumPieceSquares() {
    int sum = 0;
    for (int s = 0; s < 64; ++s) {
        int code = pos.board[s];
        // Guards the index below: only codes -6 to 6 fall within the 13 entries. Code -5, for
        // example, reads entry 1, Black's queen table.
        if (code < -6 || code > 6) continue;
        int v = PieceSquaresByCode[code + 6][s];
        sum += code > 0 ? v : -v;
    }
    return sum;
}

int prepareEvaluation() {
    // The tables below change: what the search's evaluations remembered no longer holds.
    forgetEvaluations();
    // 1. Counts.
    countPieces();
    // The board's incremental pawn counts and piece weights, recounted from the sets.
    recountPieceWeights();

    // 2. Root balance.
    evalScratch.materialBalance =
        PieceValue[Pawn] * (whitePieceWeight - blackPieceWeight + whitePawnCount - blackPawnCount);

    // 3. Phase.
    evalRoot.gamePhase = decidePhase(evalRoot.gamePhase);

    // 4. Pawns: Black's table mirrors White's across the middle rank.
    for (int s = 0; s < 64; ++s) {
        pieceSquareTable[White][Pawn][s] = BasePawn[s];
        pieceSquareTable[Black][Pawn][s] = BasePawn[s ^ 56];
    }
    // 5. The other tables: Black's is White's turned by a half turn.
    const int32_t* bases[7] = {nullptr, nullptr, BaseKnight, BaseBishop, BaseRook, BaseQueen, BaseKing};
    for (int t = Knight; t <= King; ++t) {
        for (int s = 0; s < 64; ++s) {
            pieceSquareTable[White][t][s] = bases[t][s];
            pieceSquareTable[Black][t][s] = bases[t][63 - s];
        }
    }
    for (int s = 0; s < 64; ++s) {
        outpostTable[White][s] = BaseOutpost[s];
        outpostTable[Black][s] = BaseOutpost[63 - s];
    }

    // 6. Outposts near the enemy king.
    raiseOutpostsNear(outpostTable[White], pos.blackKingSquare);
    raiseOutpostsNear(outpostTable[Black], pos.whiteKingSquare);

    // 7. Heavy pieces on the seventh while the enemy still has pawns at home.
    if (pos.blackPawns & rankMask[6]) {
        for (int s = A7; s <= H7; ++s) {
            pieceSquareTable[White][Rook][s] += RookSeventhRankBonus;
            pieceSquareTable[White][Queen][s] += QueenSeventhRankBonus;
        }
    }
    if (pos.whitePawns & rankMask[1]) {
        for (int s = A2; s <= H2; ++s) {
            pieceSquareTable[Black][Rook][s] += RookSeventhRankBonus;
            pieceSquareTable[Black][Queen][s] += QueenSeventhRankBonus;
        }
    }

    // 8. Develop the minor pieces before the endgame.
    if (evalRoot.gamePhase != PhaseEndgame) {
        pieceSquareTable[White][Knight][B1] -= UndevelopedMinorPenalty;
        pieceSquareTable[White][Knight][G1] -= UndevelopedMinorPenalty;
        pieceSquareTable[Black][Knight][B8] -= UndevelopedMinorPenalty;
        pieceSquareTable[Black][Knight][G8] -= UndevelopedMinorPenalty;
        pieceSquareTable[White][Bishop][C1] -= UndevelopedMinorPenalty;
        pieceSquareTable[White][Bishop][F1] -= UndevelopedMinorPenalty;
        pieceSquareTable[Black][Bishop][C8] -= UndevelopedMinorPenalty;
        pieceSquareTable[Black][Bishop][F8] -= UndevelopedMinorPenalty;
    }

    // 9. The root keeps the piece-square sum.
    return sumPieceSquares();
}
