// Attack sets, line masks and bit scans, filled once at start-up and read-only afterwards.
#pragma once

#include "position/board.h"

extern Bitboard squareMask[65];  // entry 64 is empty
extern Bitboard clearMask[64];

extern Bitboard knightAttacks[64], kingAttacks[64];
extern Bitboard pawnSourceWhite[64], pawnSourceBlack[64];

// Slider attacks by line. A line's two end squares never stop a slider before it reaches
// them, so only the occupancy of its six inner squares counts: gathered into a 6-bit index, it
// picks one of 64 attack sets per square (32 KiB a table, cache-friendly). A rank's inner
// squares are six consecutive bits; a file's and a diagonal's are gathered by one
// multiplication, their bits landing in distinct places so that no carry mixes them.
extern Bitboard rankAttacks[64][64], fileAttacks[64][64];
extern Bitboard diagA8H1Attacks[64][64], diagA1H8Attacks[64][64];
// A diagonal's squares through s, without s itself and the squares on files a and h.
struct DiagonalMasks {
    Bitboard a8h1, a1h8;
};
extern DiagonalMasks diagonalInner[64];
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

// 6-bit occupancy indices of the lines through s for the occupancy occ.
inline int rankIndex(int s, Bitboard occ) { return int((occ >> (57 - 8 * rankOf(s))) & 63); }
inline int fileIndex(int s, Bitboard occ) {
    // The file moved onto the bits of h-file squares (one per byte), its inner six bytes kept,
    // then bit 8k sent to bit 57 + k by the factor's term 2^(57 - 7k).
    constexpr Bitboard InnerRanks = 0x0001010101010100ull;
    constexpr Bitboard Gather =
        (1ull << 50) | (1ull << 43) | (1ull << 36) | (1ull << 29) | (1ull << 22) | (1ull << 15);
    return int((((occ >> (7 - fileOf(s))) & InnerRanks) * Gather) >> 58);
}
// A diagonal holds one square per file: adding up its bytes lays them side by side in the top
// byte, files b to g at bits 62 down to 57, moved up one to come out on top.
inline int diagonalIndex(Bitboard occ, Bitboard inner) {
    return int(((occ & inner) * 0x0202020202020202ull) >> 58);
}

inline Bitboard occupancy() { return pos.whitePieces | pos.blackPieces; }

inline Bitboard bishopAttacks(int s, Bitboard occ) {
    const DiagonalMasks& inner = diagonalInner[s];
    return diagA8H1Attacks[s][diagonalIndex(occ, inner.a8h1)] |
           diagA1H8Attacks[s][diagonalIndex(occ, inner.a1h8)];
}
inline Bitboard rookAttacks(int s, Bitboard occ) {
    return rankAttacks[s][rankIndex(s, occ)] | fileAttacks[s][fileIndex(s, occ)];
}

inline Bitboard bishopAttacksFrom(int s) { return bishopAttacks(s, occupancy()); }
inline Bitboard rookAttacksFrom(int s) { return rookAttacks(s, occupancy()); }
inline Bitboard queenAttacksFrom(int s) {
    const Bitboard occ = occupancy();
    return bishopAttacks(s, occ) | rookAttacks(s, occ);
}
