// Attack sets, line masks and bit scans, read-only tables worked out at compile time.
#pragma once

#include "position/board.h"

// Every table below is worked out by the compiler (tables.cpp) into one read-only record; the
// names refer straight to its members, so a lookup costs what a lookup in a plain array does.
struct BishopMagic {
    Bitboard mask;
    Bitboard magic;
    uint32_t offset;
    uint32_t shift;
};
constexpr int BishopTableSize = 5248;

enum RayDirection { RayN, RayS, RayE, RayW, RayNE, RayNW, RaySE, RaySW };

struct AttackTables {
    Bitboard squareMask[65];  // entry 64 is empty
    Bitboard clearMask[64];
    Bitboard knightAttacks[64], kingAttacks[64];
    Bitboard pawnSourceWhite[64], pawnSourceBlack[64];
    // Rook attacks by line. A line's two end squares never stop a slider before it reaches
    // them, so only the occupancy of its six inner squares counts: gathered into a 6-bit index,
    // it picks one of 64 attack sets per square (32 KiB a table). A rank's inner squares are six
    // consecutive bits; a file's are gathered by one multiplication, their bits landing in
    // distinct places so that no carry mixes them.
    Bitboard rankAttacks[64][64], fileAttacks[64][64];
    // Bishop attacks by square in one lookup: the occupancy of the square's diagonals (without
    // the board's edge squares), multiplied by the square's number and shifted right, indexes
    // its own stretch of one shared table (41 KiB); the numbers (tools/find_magics.cpp) send
    // occupancies with different attacks to different places.
    BishopMagic bishopMagics[64];
    Bitboard bishopTable[BishopTableSize];
    Bitboard bishopRays[64], rookRays[64];
    Bitboard rays[8][64];      // by RayDirection
    Bitboard between[64][64];  // all squares when the two are on no common line
    int8_t direction[64][64];  // the step from the first square towards the second, 0 off-line
    Bitboard rankMask[8], fileMask[8];
    Bitboard filesMask[256];  // the files of a file set (file a is bit 7)
    Bitboard adjacentFiles[64];
    Bitboard adjacentFilesAhead[64], adjacentFilesBehind[64];
    Bitboard passedMaskWhite[64], passedMaskBlack[64];
    Bitboard adjacentFilesRanksMinus1To0[64];
    Bitboard adjacentFilesRanksMinus1To1[64];
    Bitboard adjacentFilesRanksPlus2To3[64];
    uint8_t firstFile8[256], lastFile8[256];  // first and last file of a file set, 8 for none
    // Ends of the pawn file set a lying at least two files beyond every file of set b.
    int32_t outsidePawnTable[256][256];
    int32_t diagIndexA1H8[64], diagIndexA8H1[64];
};
// Read-only: built at compile time, never written.
extern const AttackTables attackTables;

inline constexpr const auto& squareMask = attackTables.squareMask;
inline constexpr const auto& clearMask = attackTables.clearMask;
inline constexpr const auto& knightAttacks = attackTables.knightAttacks;
inline constexpr const auto& kingAttacks = attackTables.kingAttacks;
inline constexpr const auto& pawnSourceWhite = attackTables.pawnSourceWhite;
inline constexpr const auto& pawnSourceBlack = attackTables.pawnSourceBlack;
inline constexpr const auto& rankAttacks = attackTables.rankAttacks;
inline constexpr const auto& fileAttacks = attackTables.fileAttacks;
inline constexpr const auto& bishopMagics = attackTables.bishopMagics;
inline constexpr const auto& bishopTable = attackTables.bishopTable;
inline constexpr const auto& bishopRays = attackTables.bishopRays;
inline constexpr const auto& rookRays = attackTables.rookRays;
inline constexpr const auto& rays = attackTables.rays;
inline constexpr const auto& between = attackTables.between;
inline constexpr const auto& direction = attackTables.direction;
inline constexpr const auto& rankMask = attackTables.rankMask;
inline constexpr const auto& fileMask = attackTables.fileMask;
inline constexpr const auto& filesMask = attackTables.filesMask;
inline constexpr const auto& adjacentFiles = attackTables.adjacentFiles;
inline constexpr const auto& adjacentFilesAhead = attackTables.adjacentFilesAhead;
inline constexpr const auto& adjacentFilesBehind = attackTables.adjacentFilesBehind;
inline constexpr const auto& passedMaskWhite = attackTables.passedMaskWhite;
inline constexpr const auto& passedMaskBlack = attackTables.passedMaskBlack;
inline constexpr const auto& adjacentFilesRanksMinus1To0 = attackTables.adjacentFilesRanksMinus1To0;
inline constexpr const auto& adjacentFilesRanksMinus1To1 = attackTables.adjacentFilesRanksMinus1To1;
inline constexpr const auto& adjacentFilesRanksPlus2To3 = attackTables.adjacentFilesRanksPlus2To3;
inline constexpr const auto& firstFile8 = attackTables.firstFile8;
inline constexpr const auto& lastFile8 = attackTables.lastFile8;
inline constexpr const auto& outsidePawnTable = attackTables.outsidePawnTable;
inline constexpr const auto& diagIndexA1H8 = attackTables.diagIndexA1H8;
inline constexpr const auto& diagIndexA8H1 = attackTables.diagIndexA8H1;

constexpr Bitboard FileA = 0x8080808080808080ull;  // a1 is the high bit
constexpr Bitboard notFileA = ~FileA, notFileH = ~(FileA >> 7);
constexpr Bitboard castleWhiteKingSidePath = bitOf(F1) | bitOf(G1);
constexpr Bitboard castleWhiteQueenSidePath = bitOf(B1) | bitOf(C1) | bitOf(D1);
constexpr Bitboard castleBlackKingSidePath = bitOf(F8) | bitOf(G8);
constexpr Bitboard castleBlackQueenSidePath = bitOf(B8) | bitOf(C8) | bitOf(D8);

// The population count in registers, for a processor without the instruction (a portable
// build): the compiler's own fallback is a call into its support library, several times slower.
constexpr int popCountInRegisters(Bitboard bb) {
    bb -= (bb >> 1) & 0x5555555555555555ull;
    bb = (bb & 0x3333333333333333ull) + ((bb >> 2) & 0x3333333333333333ull);
    bb = (bb + (bb >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return int((bb * 0x0101010101010101ull) >> 56);
}
inline int popCount(Bitboard bb) {
#ifdef __POPCNT__
    return __builtin_popcountll(bb);
#else
    return popCountInRegisters(bb);
#endif
}
// Lowest square of the set (leading zero bits), 64 when empty.
inline int firstSquare(Bitboard bb) { return bb ? __builtin_clzll(bb) : 64; }
// Highest square of the set, 64 when empty.
inline int lastSquare(Bitboard bb) { return bb ? 63 - __builtin_ctzll(bb) : 64; }

// 6-bit occupancy indices of the lines through s for the occupancy occ.
constexpr int rankIndex(int s, Bitboard occ) { return int((occ >> (57 - 8 * rankOf(s))) & 63); }
constexpr int fileIndex(int s, Bitboard occ) {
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
