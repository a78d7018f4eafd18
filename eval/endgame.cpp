// The lighter piece terms of the endgame path.
#include "eval/evaluate.h"
#include "eval/pieces.h"

// Scores the pieces of an endgame from piece-square values plus a few small terms. The functions
// for one piece return a value from the view of its own colour; evaluateEndgame subtracts Black's
// sum from White's, so its result is White's view. The knight term reads the weak files in
// pawnInfo, so the pawn step of the evaluation has to come first.
int evaluateKnightEndgame(int s, int colour) {
    const int enemy = colour ^ 1;
    const int k = kingSquareOf(enemy);
    const Bitboard enemyPawns = enemy == White ? pos.whitePawns : pos.blackPawns;
    const FileSet enemyWeak = enemy == White ? pawnInfo.whiteWeakFiles : pawnInfo.blackWeakFiles;
    int v = pieceSquareTable[colour][Knight][s] + kingNearness.knight[k][s];
    // Given once, however many pawns on weak files the knight attacks.
    if (knightAttacks[s] & enemyPawns & filesMask[enemyWeak]) v += KnightOnWeakPawnEndgameBonus;
    return v + blockadeBonus(s, colour);
}

int evaluateBishopEndgame(int s, int colour) {
    const int k = kingSquareOf(colour ^ 1);
    int v = pieceSquareTable[colour][Bishop][s];
    v += kingNearness.bishop[k][s];
    return v + blockadeBonus(s, colour);
}

int evaluateQueenEndgame(int s, int colour) {
    return pieceSquareTable[colour][Queen][s] + blockadeBonus(s, colour);
}

int evaluateKingEndgame(int s, int colour) {
    return pieceSquareTable[colour][King][s] + blockadeBonus(s, colour);
}

namespace {

int endgamePiecesOf(int colour) {
    const bool white = colour == White;
    int v = 0;
    // bb is a copy, so taking out one piece per round leaves pos untouched; a side without knights
    // adds nothing.
    for (Bitboard bb = white ? pos.whiteKnights : pos.blackKnights; bb; bb &= clearMask[firstSquare(bb)])
        v += evaluateKnightEndgame(firstSquare(bb), colour);
    for (Bitboard bb = white ? pos.whiteBishops : pos.blackBishops; bb; bb &= clearMask[firstSquare(bb)])
        v += evaluateBishopEndgame(firstSquare(bb), colour);
    for (Bitboard bb = white ? pos.whiteRooks : pos.blackRooks; bb; bb &= clearMask[firstSquare(bb)])
        v += evaluateRook(firstSquare(bb), colour);
    for (Bitboard bb = white ? pos.whiteQueens : pos.blackQueens; bb; bb &= clearMask[firstSquare(bb)])
        v += evaluateQueenEndgame(firstSquare(bb), colour);
    v += evaluateKingEndgame(kingSquareOf(colour), colour);
    return v;
}

}  // namespace

int evaluateEndgame() {
    return endgamePiecesOf(White) - endgamePiecesOf(Black) + bishopPairTerm(BadBishopPerPawnEndgame);
}
