// The start-up tables: masks, leaper and slider attacks, line tables and pawn-structure masks.
#include "position/tables.h"

// clang-format off
// Index of each square in the rotated occupancy sets; the index is stored at bit 63 - index.
// File-major: 8 * file + (7 - rank), so each file is one byte with rank 1 lowest.
const uint8_t Rot90Index[64] = {
     7, 15, 23, 31, 39, 47, 55, 63,  // rank 1
     6, 14, 22, 30, 38, 46, 54, 62,  // rank 2
     5, 13, 21, 29, 37, 45, 53, 61,  // rank 3
     4, 12, 20, 28, 36, 44, 52, 60,  // rank 4
     3, 11, 19, 27, 35, 43, 51, 59,  // rank 5
     2, 10, 18, 26, 34, 42, 50, 58,  // rank 6
     1,  9, 17, 25, 33, 41, 49, 57,  // rank 7
     0,  8, 16, 24, 32, 40, 48, 56,  // rank 8
};

// Diagonals of constant rank + file, from a1 up to h8, each in order of increasing file.
const uint8_t DiagA8H1Index[64] = {
     0,  2,  5,  9, 14, 20, 27, 35,  // rank 1
     1,  4,  8, 13, 19, 26, 34, 42,  // rank 2
     3,  7, 12, 18, 25, 33, 41, 48,  // rank 3
     6, 11, 17, 24, 32, 40, 47, 53,  // rank 4
    10, 16, 23, 31, 39, 46, 52, 57,  // rank 5
    15, 22, 30, 38, 45, 51, 56, 60,  // rank 6
    21, 29, 37, 44, 50, 55, 59, 62,  // rank 7
    28, 36, 43, 49, 54, 58, 61, 63,  // rank 8
};

// Diagonals of constant file - rank, from h1 over a1-h8 to a8, each in order of increasing file.
const uint8_t DiagA1H8Index[64] = {
    28, 21, 15, 10,  6,  3,  1,  0,  // rank 1
    36, 29, 22, 16, 11,  7,  4,  2,  // rank 2
    43, 37, 30, 23, 17, 12,  8,  5,  // rank 3
    49, 44, 38, 31, 24, 18, 13,  9,  // rank 4
    54, 50, 45, 39, 32, 25, 19, 14,  // rank 5
    58, 55, 51, 46, 40, 33, 26, 20,  // rank 6
    61, 59, 56, 52, 47, 41, 34, 27,  // rank 7
    63, 62, 60, 57, 53, 48, 42, 35,  // rank 8
};

// Shift that brings a square's diagonal down to the low bits: 64 - first index - length.
// The one-square diagonals (h8 here, a8 below) have no attacks whatever the byte; they
// take 63 like a1.
const uint8_t diagA8H1Shift[64] = {
    63, 61, 58, 54, 49, 43, 36, 28,  // rank 1
    61, 58, 54, 49, 43, 36, 28, 21,  // rank 2
    58, 54, 49, 43, 36, 28, 21, 15,  // rank 3
    54, 49, 43, 36, 28, 21, 15, 10,  // rank 4
    49, 43, 36, 28, 21, 15, 10,  6,  // rank 5
    43, 36, 28, 21, 15, 10,  6,  3,  // rank 6
    36, 28, 21, 15, 10,  6,  3,  1,  // rank 7
    28, 21, 15, 10,  6,  3,  1, 63,  // rank 8
};

const uint8_t diagA1H8Shift[64] = {
    28, 36, 43, 49, 54, 58, 61, 63,  // rank 1
    21, 28, 36, 43, 49, 54, 58, 61,  // rank 2
    15, 21, 28, 36, 43, 49, 54, 58,  // rank 3
    10, 15, 21, 28, 36, 43, 49, 54,  // rank 4
     6, 10, 15, 21, 28, 36, 43, 49,  // rank 5
     3,  6, 10, 15, 21, 28, 36, 43,  // rank 6
     1,  3,  6, 10, 15, 21, 28, 36,  // rank 7
    63,  1,  3,  6, 10, 15, 21, 28,  // rank 8
};
// clang-format on

Bitboard squareMask[65];
Bitboard clearMask[64];
Bitboard rot90Mask[64], rot90ClearMask[64];
Bitboard diagA8H1Mask[64], diagA8H1ClearMask[64];
Bitboard diagA1H8Mask[64], diagA1H8ClearMask[64];

Bitboard knightAttacks[64], kingAttacks[64];
Bitboard pawnSourceWhite[64], pawnSourceBlack[64];

Bitboard rankAttacks[64][256], fileAttacks[64][256];
Bitboard diagA8H1Attacks[64][256], diagA1H8Attacks[64][256];
int32_t diagA8H1Mobility[64][256], diagA1H8Mobility[64][256];
Bitboard bishopRays[64], rookRays[64];

Bitboard rays[8][64];

Bitboard between[64][64];
int8_t direction[64][64];

Bitboard rankMask[8], fileMask[8];
Bitboard filesMask[256];
Bitboard notFileA, notFileH;
Bitboard castleWhiteKingSidePath, castleWhiteQueenSidePath;
Bitboard castleBlackKingSidePath, castleBlackQueenSidePath;

Bitboard adjacentFiles[64];
Bitboard adjacentFilesAhead[64], adjacentFilesBehind[64];
Bitboard passedMaskWhite[64], passedMaskBlack[64];
Bitboard adjacentFilesRanksMinus1To0[64];
Bitboard adjacentFilesRanksMinus1To1[64];
Bitboard adjacentFilesRanksPlus2To3[64];

uint8_t firstFile8[256], lastFile8[256];
int32_t outsidePawnTable[256][256];
int32_t diagIndexA1H8[64], diagIndexA8H1[64];

namespace {

bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// The square one (df, dr) step away from s, or -1 off the board.
int stepFrom(int s, int df, int dr) {
    int file = fileOf(s) + df, rank = rankOf(s) + dr;
    return onBoard(file, rank) ? makeSquare(file, rank) : -1;
}

Bitboard leaperSet(int s, const int (*steps)[2], int count) {
    Bitboard set = 0;
    for (int i = 0; i < count; i++) {
        int t = stepFrom(s, steps[i][0], steps[i][1]);
        if (t >= 0) set |= bitOf(t);
    }
    return set;
}

// Squares on the given files (bit per file index) and ranks lo..hi, clipped to the board.
Bitboard filesRanks(unsigned files, int lo, int hi) {
    Bitboard set = 0;
    for (int r = lo < 0 ? 0 : lo; r <= hi && r < 8; r++)
        for (int f = 0; f < 8; f++)
            if (files >> f & 1) set |= bitOf(makeSquare(f, r));
    return set;
}

// Files next to f as a bit per file index.
unsigned neighbourFiles(int f) { return (f > 0 ? 1u << (f - 1) : 0) | (f < 7 ? 1u << (f + 1) : 0); }

// Direction steps as (file, rank) deltas, in RayDirection order.
constexpr int RaySteps[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

void initFileScans() {
    for (int b = 0; b < 256; b++) {
        int first = 8, last = 8;
        for (int f = 0; f < 8; f++)
            if (b & (0x80 >> f)) {
                if (first == 8) first = f;
                last = f;
            }
        firstFile8[b] = uint8_t(first);
        lastFile8[b] = uint8_t(last);
    }
}

void initMasks() {
    for (int s = 0; s < 64; s++) {
        squareMask[s] = bitOf(s);
        clearMask[s] = ~bitOf(s);
    }
    squareMask[64] = 0;

    for (int i = 0; i < 8; i++) {
        rankMask[i] = filesRanks(0xFF, i, i);
        fileMask[i] = filesRanks(1u << i, 0, 7);
    }
    castleWhiteKingSidePath = bitOf(F1) | bitOf(G1);
    castleWhiteQueenSidePath = bitOf(B1) | bitOf(C1) | bitOf(D1);
    castleBlackKingSidePath = bitOf(F8) | bitOf(G8);
    castleBlackQueenSidePath = bitOf(B8) | bitOf(C8) | bitOf(D8);
    notFileA = ~fileMask[0];
    notFileH = ~fileMask[7];

    for (int d = 0; d < 8; d++)
        for (int s = 0; s < 64; s++) {
            Bitboard set = 0;
            for (int t = stepFrom(s, RaySteps[d][0], RaySteps[d][1]); t >= 0;
                 t = stepFrom(t, RaySteps[d][0], RaySteps[d][1]))
                set |= bitOf(t);
            rays[d][s] = set;
        }

    for (int s = 0; s < 64; s++) {
        int f = fileOf(s), r = rankOf(s);
        unsigned side = neighbourFiles(f), own = side | 1u << f;
        adjacentFiles[s] = filesRanks(side, 0, 7);
        adjacentFilesAhead[s] = filesRanks(side, r + 1, 7);
        adjacentFilesBehind[s] = filesRanks(side, 0, r - 1);
        passedMaskWhite[s] = filesRanks(own, r + 1, 7);
        passedMaskBlack[s] = filesRanks(own, 0, r - 1);
        adjacentFilesRanksMinus1To0[s] = r <= 5 ? filesRanks(side, r - 1, r) : 0;
        adjacentFilesRanksMinus1To1[s] = r >= 1 && r <= 6 ? filesRanks(side, r - 1, r + 1) : 0;
        adjacentFilesRanksPlus2To3[s] = filesRanks(side, r + 2, r + 3);
    }

    static constexpr int KnightSteps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                              {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    static constexpr int KingSteps[8][2] = {{0, 1},  {1, 1},   {1, 0},  {1, -1},
                                            {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    static constexpr int BelowSteps[2][2] = {{-1, -1}, {1, -1}};
    static constexpr int AboveSteps[2][2] = {{-1, 1}, {1, 1}};
    for (int s = 0; s < 64; s++) {
        knightAttacks[s] = leaperSet(s, KnightSteps, 8);
        kingAttacks[s] = leaperSet(s, KingSteps, 8);
        pawnSourceWhite[s] = leaperSet(s, BelowSteps, 2);
        pawnSourceBlack[s] = leaperSet(s, AboveSteps, 2);
    }

    for (int s = 0; s < 64; s++) {
        rot90Mask[s] = bitOf(Rot90Index[s]);
        rot90ClearMask[s] = ~rot90Mask[s];
        diagA8H1Mask[s] = bitOf(DiagA8H1Index[s]);
        diagA8H1ClearMask[s] = ~diagA8H1Mask[s];
        diagA1H8Mask[s] = bitOf(DiagA1H8Index[s]);
        diagA1H8ClearMask[s] = ~diagA1H8Mask[s];
    }

    for (int b = 0; b < 256; b++) {
        Bitboard set = 0;
        for (int f = 0; f < 8; f++)
            if (b & (0x80 >> f)) set |= fileMask[f];
        filesMask[b] = set;
    }

    // Ends of pawn set a lying at least two files beyond every file of pawn set b.
    for (int a = 0; a < 256; a++) {
        int fa = firstFile8[a], la = lastFile8[a];
        for (int b = 0; b < 256; b++) {
            int value = 0;
            if (fa <= 7 && fa < firstFile8[b & ~(0x80 >> fa)] - 1) value = 1;
            if (la <= 7 && la > lastFile8[b & ~(0x80 >> la)] + 1) value++;
            if (fa == la && value != 0) value = 1;
            outsidePawnTable[a][b] = value;
        }
    }
}

void initLines() {
    for (int a = 0; a < 64; a++)
        for (int b = 0; b < 64; b++) {
            between[a][b] = ~Bitboard(0);
            direction[a][b] = 0;
        }
    for (int a = 0; a < 64; a++)
        for (int d = 0; d < 8; d++) {
            int df = RaySteps[d][0], dr = RaySteps[d][1];
            Bitboard passed = 0;
            for (int b = stepFrom(a, df, dr); b >= 0; b = stepFrom(b, df, dr)) {
                direction[a][b] = int8_t(dr * 8 + df);
                between[a][b] = passed;
                passed |= bitOf(b);
            }
        }
}

// Attacks along one line: squares[i] sits at bit bits[i] of the occupancy byte.
// Walks outward from the slider at position p, stopping after the first occupied square.
Bitboard lineAttacks(const int* squares, const int* bits, int length, int p, int occupancy) {
    Bitboard set = 0;
    for (int i = p + 1; i < length; i++) {
        set |= bitOf(squares[i]);
        if (occupancy >> bits[i] & 1) break;
    }
    for (int i = p - 1; i >= 0; i--) {
        set |= bitOf(squares[i]);
        if (occupancy >> bits[i] & 1) break;
    }
    return set;
}

// Fills one slider table for every square, given the line through s (in order of the byte
// layout) by a callback.
template <typename LineOf>
void fillSliderTable(Bitboard table[64][256], LineOf lineOf) {
    for (int s = 0; s < 64; s++) {
        int squares[8], bits[8], length = 0, p = 0;
        lineOf(s, squares, bits, length, p);
        for (int b = 0; b < 256; b++) table[s][b] = lineAttacks(squares, bits, length, p, b);
    }
}

void initSliders() {
    // Rank byte: file a at bit 7.
    fillSliderTable(rankAttacks, [](int s, int* squares, int* bits, int& length, int& p) {
        for (int f = 0; f < 8; f++) {
            squares[f] = makeSquare(f, rankOf(s));
            bits[f] = 7 - f;
        }
        length = 8;
        p = fileOf(s);
    });
    // File byte: rank 1 at bit 0.
    fillSliderTable(fileAttacks, [](int s, int* squares, int* bits, int& length, int& p) {
        for (int r = 0; r < 8; r++) {
            squares[r] = makeSquare(fileOf(s), r);
            bits[r] = r;
        }
        length = 8;
        p = rankOf(s);
    });
    // Diagonal bytes: lowest-file square at bit length - 1, highest-file square at bit 0.
    auto diagonal = [](int s, int df, int dr, int* squares, int* bits, int& length, int& p) {
        int start = s;
        for (int t = stepFrom(s, -df, -dr); t >= 0; t = stepFrom(t, -df, -dr)) start = t;
        length = 0;
        for (int t = start; t >= 0; t = stepFrom(t, df, dr)) {
            if (t == s) p = length;
            squares[length++] = t;
        }
        for (int i = 0; i < length; i++) bits[i] = length - 1 - i;
    };
    fillSliderTable(diagA8H1Attacks, [&](int s, int* squares, int* bits, int& length, int& p) {
        diagonal(s, 1, -1, squares, bits, length, p);
    });
    fillSliderTable(diagA1H8Attacks, [&](int s, int* squares, int* bits, int& length, int& p) {
        diagonal(s, 1, 1, squares, bits, length, p);
    });
    for (int s = 0; s < 64; s++)
        for (int b = 0; b < 256; b++) {
            diagA8H1Mobility[s][b] = popCount(diagA8H1Attacks[s][b]);
            diagA1H8Mobility[s][b] = popCount(diagA1H8Attacks[s][b]);
        }
}

}  // namespace

void initAttackTables() {
    initFileScans();
    initMasks();
    initLines();
    initSliders();
    for (int s = 0; s < 64; s++) {
        bishopRays[s] = diagA8H1Attacks[s][0] | diagA1H8Attacks[s][0];
        rookRays[s] = rankAttacks[s][0] | fileAttacks[s][0];
    }
}

void initDiagonalIndexTables() {
    for (int s = 0; s < 64; s++) {
        diagIndexA1H8[s] = fileOf(s) - rankOf(s);
        diagIndexA8H1[s] = rankOf(s) + fileOf(s) - 7;
    }
}
