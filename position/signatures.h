// Position signatures: a fixed additive generator fills the key tables, so keys stored in
// book files stay valid from one run to the next.
#pragma once

#include "position/board.h"

// The key tables, drawn from the generator by the compiler (signatures.cpp) in a fixed order.
struct SignatureKeys {
    HashKey pieceSquare[2][7][64];  // [colour][type][square], type 1..6 (entry 0 unused)
    HashKey castlingWhite[2];       // [0] king side, [1] queen side
    HashKey castlingBlack[2];
    HashKey enPassant[64];
    HashKey side[2];
    uint32_t pawnWhite[64], pawnBlack[64];
    // The pawn keys again by [colour][type][square], 0 for every other type: make updates the
    // pawn key of any moving piece by two reads, without asking whether it is a pawn.
    uint32_t pawnSquare[2][7][64];
};
// Read-only: built at compile time, never written.
extern const SignatureKeys signatureKeys;

inline constexpr const auto& pieceSquareKeys = signatureKeys.pieceSquare;
inline constexpr const auto& castlingKeysWhite = signatureKeys.castlingWhite;
inline constexpr const auto& castlingKeysBlack = signatureKeys.castlingBlack;
inline constexpr const auto& enPassantKeys = signatureKeys.enPassant;
inline constexpr const auto& sideKeys = signatureKeys.side;
inline constexpr const auto& pawnKeysWhite = signatureKeys.pawnWhite;
inline constexpr const auto& pawnKeysBlack = signatureKeys.pawnBlack;
inline constexpr const auto& pawnSquareKeys = signatureKeys.pawnSquare;

// pos.hashKey (the men on their squares only: side, castling and en passant are left to the
// callers) and pos.pawnKey, from the board.
void computePositionKey();
// The key the book files store: the placement, the castling rights of ply's state, the side to
// move, and the en-passant square only when a pawn of that side can take there.
HashKey computeBookKey(int ply, int side);
// Piece-placement key of a game board; also left in pos.hashKey.
HashKey gameBoardKey(const int32_t board[64]);

// Key of a piece code (+type white, -type black) on a square.
inline HashKey pieceKey(int code, int s) {
    return code > 0 ? pieceSquareKeys[White][code][s] : pieceSquareKeys[Black][-code][s];
}
