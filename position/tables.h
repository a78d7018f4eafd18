// Attack sets, line masks and bit scans, filled once at start-up and read-only afterwards.
#pragma once

#include "position/board.h"

extern Bitboard squareMask[65];  // entry 64 is empty
extern Bitboard clearMask[64];

extern Bitboard knightAttacks[64], kingAttacks[64];
extern Bitboard pawnSourceWhite[64], pawnSourceBlack[64];

// Rook attacks by line. A line's two end squares never stop a slider before it reaches them,
// so only the occupancy of its six inner squares counts: gathered into a 6-bit index, it picks
// one of 64 attack sets per square (32 KiB a table). A rank's inner squares are six
// consecutive bits; a file's are gathered by one multiplication, their bits landing in
// distinct places so that no carry mixes them.
extern Bitboard rankAttacks[64][64], fileAttacks[64][64];
// Bishop attacks by square in one lookup: the occupancy of the square's diagonals (without the
// board's edge squares), multiplied by the square's number and shifted right, indexes its own
// stretch of one shared table (41 KiB); the numbers (tools/find_magics.cpp) send occupancies
// with different attacks to different places.
struct BishopMagic {
    Bitboard mask;
    Bitboard magic;
    uint32_t offset;
    uint32_t shift;
};
extern BishopMagic bishopMagics[64];
constexpr int BishopTableSize = 5248;
extern Bitboard bishopTable[BishopTableSize];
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
inline Bitboard occupancy() { return pos.whitePieces | pos.blackPieces; }

inline Bitboard bishopAttacks(int s, Bitboard occ) {
    const BishopMagic& m = bishopMagics[s];
    return bishopTable[m.offset + (((occ & m.mask) * m.magic) >> m.shift)];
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
