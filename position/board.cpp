// The search-side Position and the game record: their globals and the rebuild from a board.
#include "position/board.h"

#include <algorithm>
#include <cstring>

#include "position/signatures.h"
#include "position/tables.h"

SearchBoard searchBoard;

GameRecord game;

// clang-format off
const int32_t InitialBoard[64] = {
     4,  2,  3,  5,  6,  3,  2,  4,
     1,  1,  1,  1,  1,  1,  1,  1,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
    -1, -1, -1, -1, -1, -1, -1, -1,
    -4, -2, -3, -5, -6, -3, -2, -4,
};
// clang-format on

namespace {

// The fields of p that follow from its board, and the material of each side.
void deriveFromBoard(Position& p, int& whiteTotal, int& blackTotal) {
    p.whitePieces = p.blackPieces = 0;
    p.rooksQueens = p.bishopsQueens = 0;
    p.whitePawns = p.whiteKnights = p.whiteBishops = p.whiteRooks = p.whiteQueens = 0;
    p.blackPawns = p.blackKnights = p.blackBishops = p.blackRooks = p.blackQueens = 0;
    p.hashKey = 0;
    p.pawnKey = 0;
    whiteTotal = blackTotal = 0;

    // Per-type sets by type index; kings have none.
    Bitboard* const whiteSets[7] = {nullptr,       &p.whitePawns,  &p.whiteKnights, &p.whiteBishops,
                                    &p.whiteRooks, &p.whiteQueens, nullptr};
    Bitboard* const blackSets[7] = {nullptr,       &p.blackPawns,  &p.blackKnights, &p.blackBishops,
                                    &p.blackRooks, &p.blackQueens, nullptr};

    for (int s = 0; s < 64; s++) {
        int code = p.board[s];
        if (code == 0 || code < -King || code > King) continue;
        bool white = code > 0;
        int type = white ? code : -code;
        Bitboard bit = squareMask[s];
        if (type == King) {
            (white ? p.whiteKingSquare : p.blackKingSquare) = int8_t(s);
        } else {
            *(white ? whiteSets : blackSets)[type] |= bit;
            if (type == Rook || type == Queen) p.rooksQueens |= bit;
            if (type == Bishop || type == Queen) p.bishopsQueens |= bit;
            if (type == Pawn) p.pawnKey ^= white ? pawnKeysWhite[s] : pawnKeysBlack[s];
        }
        p.hashKey ^= pieceKey(code, s);
        (white ? p.whitePieces : p.blackPieces) |= bit;
        (white ? whiteTotal : blackTotal) += PieceValue[type];
    }
}

}  // namespace

void rebuildPosition() { deriveFromBoard(pos, whiteMaterial, blackMaterial); }

void recountPieceWeights() {
    const Position& p = pos;
    whitePawnCount = popCount(p.whitePawns);
    blackPawnCount = popCount(p.blackPawns);
    whitePieceWeight =
        PieceWeight[Knight] * popCount(p.whiteKnights) + PieceWeight[Bishop] * popCount(p.whiteBishops) +
        PieceWeight[Rook] * popCount(p.whiteRooks) + PieceWeight[Queen] * popCount(p.whiteQueens);
    blackPieceWeight =
        PieceWeight[Knight] * popCount(p.blackKnights) + PieceWeight[Bishop] * popCount(p.blackBishops) +
        PieceWeight[Rook] * popCount(p.blackRooks) + PieceWeight[Queen] * popCount(p.blackQueens);
}

const char* positionInconsistency() {
    Position expected = pos;
    int white = 0, black = 0;
    deriveFromBoard(expected, white, black);
    const Position& p = pos;
    if (expected.whitePieces != p.whitePieces || expected.blackPieces != p.blackPieces) return "colour sets";
    if (p.whitePieces & p.blackPieces) return "a square in both colour sets";
    if (std::memcmp(&expected.whitePawns, &p.whitePawns, 10 * sizeof(Bitboard)) != 0) return "piece sets";
    if (expected.rooksQueens != p.rooksQueens || expected.bishopsQueens != p.bishopsQueens)
        return "slider sets";
    if (expected.whiteKingSquare != p.whiteKingSquare || expected.blackKingSquare != p.blackKingSquare)
        return "king squares";
    if (expected.hashKey != p.hashKey) return "position key";
    if (expected.pawnKey != p.pawnKey) return "pawn key";
    if (white != whiteMaterial || black != blackMaterial) return "material";
    return nullptr;
}

void loadGameIntoPosition(const GameRecord& g) {
    for (int s = 0; s < 64; s++) pos.board[s] = int8_t(g.board[s]);
    plyState[0].epSquare = g.epSquare;
    plyState[0].whiteCastling = g.whiteCastling;
    plyState[0].blackCastling = g.blackCastling;
    plyState[0].lastIrreversiblePly = g.lastIrreversiblePly;
    repetitionLastIrreversiblePly = g.lastIrreversiblePly;
    rootSide = g.engineSide;
    rootOpponent = g.engineSide ^ 1;
    rebuildPosition();
    historyPly = g.plyCount;
    // A ply count outside the key list must not read or write past it.
    std::copy_n(g.keys, std::clamp(g.plyCount, 0, MaxGamePlies), keyHistory);
    if (g.plyCount >= 0 && g.plyCount < MaxGamePlies) keyHistory[g.plyCount] = pos.hashKey;
}

void setStartPosition() {
    for (int s = 0; s < 64; s++) pos.board[s] = int8_t(InitialBoard[s]);
    rebuildPosition();
    rootSide = Black;
    rootOpponent = White;
}
