// Position signatures: a fixed additive generator fills the key tables, so keys stored in
// book files stay valid from one run to the next.
#pragma once

#include "position/board.h"

// Piece-square keys indexed [colour][type][square] (type 1..6; entry 0 unused).
extern HashKey pieceSquareKeys[2][7][64];
extern HashKey castlingKeysWhite[2];  // [0] king side, [1] queen side
extern HashKey castlingKeysBlack[2];
extern HashKey enPassantKeys[64];
extern HashKey sideKeys[2];
extern uint32_t pawnKeysWhite[64], pawnKeysBlack[64];
// The pawn keys again by [colour][type][square], 0 for every other type: make updates the pawn
// key of any moving piece by two reads, without asking whether it is a pawn.
extern uint32_t pawnSquareKeys[2][7][64];

uint32_t nextRandom32();
HashKey nextRandom64();
void initSignatureTables();
void computePositionKey();
HashKey computeBookKey(int ply, int side);
// Piece-placement key of a game board; also left in pos.hashKey.
HashKey gameBoardKey(const int32_t board[64]);

// Key of a piece code (+type white, -type black) on a square.
inline HashKey pieceKey(int code, int s) {
    return code > 0 ? pieceSquareKeys[White][code][s] : pieceSquareKeys[Black][-code][s];
}
