// Attack sets, line masks and bit scans, filled once at start-up and read-only afterwards.
#pragma once

#include "position/board.h"

// Rotated-occupancy permutations (square -> index) and the diagonal shift tables.
extern const uint8_t Rot90Index[64];
extern const uint8_t DiagA8H1Index[64];
extern const uint8_t DiagA1H8Index[64];
extern const uint8_t diagA8H1Shift[64];
extern const uint8_t diagA1H8Shift[64];

extern Bitboard squareMask[65];  // entry 64 is empty
extern Bitboard clearMask[64];
extern Bitboard rot90Mask[64], rot90ClearMask[64];
extern Bitboard diagA8H1Mask[64], diagA8H1ClearMask[64];
extern Bitboard diagA1H8Mask[64], diagA1H8ClearMask[64];

extern Bitboard knightAttacks[64], kingAttacks[64];
extern Bitboard pawnSourceWhite[64], pawnSourceBlack[64];

extern Bitboard rankAttacks[64][256], fileAttacks[64][256];
extern Bitboard diagA8H1Attacks[64][256], diagA1H8Attacks[64][256];
extern int32_t diagA8H1Mobility[64][256], diagA1H8Mobility[64][256];
extern Bitboard bishopRays[64], rookRays[64];

enum RayDirection { RayN, RayS, RayE, RayW, RayNE, RayNW, RaySE, RaySW };
extern Bitboard rays[8][64];

extern Bitboard between[64][64];
extern int8_t direction[64][64];

extern Bitboard rankMask[8], fileMask[8];
extern Bitboard filesMask[256];
extern Bitboard notFileA, notFileH;
extern Bitboard castleWhiteKingSidePath, castleWhiteQueenSidePath;
extern Bitboard castleBlackKingSidePath, castleBlackQueenSidePath;

extern Bitboard adjacentFiles[64];
extern Bitboard adjacentFilesAhead[64], adjacentFilesBehind[64];
extern Bitboard passedMaskWhite[64], passedMaskBlack[64];
extern Bitboard adjacentFilesRanksMinus1To0[64];
extern Bitboard adjacentFilesRanksMinus1To1[64];
extern Bitboard adjacentFilesRanksPlus2To3[64];

extern uint8_t firstFile8[256], lastFile8[256];
extern int32_t outsidePawnTable[256][256];
extern int32_t diagIndexA1H8[64], diagIndexA8H1[64];

void initAttackTables();
void initDiagonalIndexTables();

inline int popCount(Bitboard bb) { return __builtin_popcountll(bb); }
// Lowest square of the set (leading zero bits), 64 when empty.
inline int firstSquare(Bitboard bb) { return bb ? __builtin_clzll(bb) : 64; }
// Highest square of the set, 64 when empty.
inline int lastSquare(Bitboard bb) { return bb ? 63 - __builtin_ctzll(bb) : 64; }

// Occupancy bytes of the lines through s in the current Position.
inline int rankByte(int s) { return int(((pos.whitePieces | pos.blackPieces) >> (56 - 8 * rankOf(s))) & 255); }
inline int fileByte(int s) { return int((pos.occupiedRot90 >> (56 - 8 * fileOf(s))) & 255); }
inline int diagA8H1Byte(int s) { return int((pos.occupiedDiagA8H1 >> diagA8H1Shift[s]) & 255); }
inline int diagA1H8Byte(int s) { return int((pos.occupiedDiagA1H8 >> diagA1H8Shift[s]) & 255); }

inline Bitboard bishopAttacksFrom(int s) {
    return diagA8H1Attacks[s][diagA8H1Byte(s)] | diagA1H8Attacks[s][diagA1H8Byte(s)];
}
inline Bitboard rookAttacksFrom(int s) { return rankAttacks[s][rankByte(s)] | fileAttacks[s][fileByte(s)]; }
inline Bitboard queenAttacksFrom(int s) { return bishopAttacksFrom(s) | rookAttacksFrom(s); }
