// Squares, colours, piece codes, the move word and the value table shared by every subsystem.
#pragma once

#include <cstdint>

// A set of squares, most significant bit first: square s is bit 63 - s, so a1 is the top bit
// and "one rank up" is a shift right by 8.
using Bitboard = uint64_t;
// 64-bit XOR signature; the low half is the first 32-bit draw of the generator.
using HashKey = uint64_t;
// from 0-5, to 6-11, piece 12-14, captured 15-17, promotion 18-20, gives-check 21.
using Move = uint32_t;

enum Colour : int { White = 0, Black = 1 };

enum PieceType : int { Empty = 0, Pawn = 1, Knight = 2, Bishop = 3, Rook = 4, Queen = 5, King = 6 };

constexpr int NoSquare = 64;

// Squares by name, a1 = 0 ... h8 = 63.
enum Square : int {
    A1,
    B1,
    C1,
    D1,
    E1,
    F1,
    G1,
    H1,
    A2,
    B2,
    C2,
    D2,
    E2,
    F2,
    G2,
    H2,
    A3,
    B3,
    C3,
    D3,
    E3,
    F3,
    G3,
    H3,
    A4,
    B4,
    C4,
    D4,
    E4,
    F4,
    G4,
    H4,
    A5,
    B5,
    C5,
    D5,
    E5,
    F5,
    G5,
    H5,
    A6,
    B6,
    C6,
    D6,
    E6,
    F6,
    G6,
    H6,
    A7,
    B7,
    C7,
    D7,
    E7,
    F7,
    G7,
    H7,
    A8,
    B8,
    C8,
    D8,
    E8,
    F8,
    G8,
    H8
};

constexpr int rankOf(int s) { return s >> 3; }
constexpr int fileOf(int s) { return s & 7; }
constexpr int makeSquare(int file, int rank) { return rank * 8 + file; }

// Castling byte bits, kept per side in the ply states and the game record.
constexpr int CastleKingSide = 1;
constexpr int CastleQueenSide = 2;
// Set in a side's castling byte by its castling move, for the evaluation of the king's shelter.
constexpr int Castled = 4;

// Material in centipawns by piece type; the king counts nothing.
constexpr int PieceValue[7] = {0, 100, 300, 300, 500, 900, 0};
// Piece weights used by the phase and material rules: knight 3, bishop 3, rook 5, queen 10.
constexpr int PieceWeight[7] = {0, 0, 3, 3, 5, 10, 0};

constexpr char PieceLetters[] = " PNBRQK";
constexpr char BlackPieceLetters[] = " pnbrqk";

constexpr Move MoveGivesCheck = 1u << 21;
// The captured-piece and promotion fields together: zero for a quiet move.
constexpr Move MoveCaptureOrPromotion = 63u << 15;

constexpr int moveFrom(Move m) { return int(m & 63); }
constexpr int moveTo(Move m) { return int((m >> 6) & 63); }
constexpr int movePiece(Move m) { return int((m >> 12) & 7); }
constexpr int moveCaptured(Move m) { return int((m >> 15) & 7); }
constexpr int movePromotion(Move m) { return int((m >> 18) & 7); }

constexpr Move makeMoveWord(int from, int to, int piece, int captured = 0, int promotion = 0) {
    return Move(from) | Move(to) << 6 | Move(piece) << 12 | Move(captured) << 15 | Move(promotion) << 18;
}

constexpr Bitboard bitOf(int s) { return Bitboard(1) << 63 >> s; }
