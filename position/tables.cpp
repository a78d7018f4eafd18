// The start-up tables: masks, leaper and slider attacks, line tables and pawn-structure masks.
#include "position/tables.h"

Bitboard squareMask[65];
Bitboard clearMask[64];

Bitboard knightAttacks[64], kingAttacks[64];
Bitboard pawnSourceWhite[64], pawnSourceBlack[64];

Bitboard rankAttacks[64][64], fileAttacks[64][64];
Bitboard diagA8H1Attacks[64][64], diagA1H8Attacks[64][64];
DiagonalMasks diagonalInner[64];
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

// Squares a slider on s reaches stepping (df, dr) until the first occupied square.
Bitboard rayAttacks(int s, int df, int dr, Bitboard occupied) {
    Bitboard set = 0;
    for (int t = stepFrom(s, df, dr); t >= 0; t = stepFrom(t, df, dr)) {
        set |= bitOf(t);
        if (occupied & bitOf(t)) break;
    }
    return set;
}

// Fills the 64 entries of one line of square s: every occupancy of the squares in 'inner' (the
// bits its index reads) gives the index and the attacks along the line both ways.
template <typename Index>
void fillLine(Bitboard (&table)[64], int s, int df, int dr, Bitboard inner, Index index) {
    Bitboard occupied = 0;
    do {
        table[index(occupied)] = rayAttacks(s, df, dr, occupied) | rayAttacks(s, -df, -dr, occupied);
        occupied = (occupied - inner) & inner;  // next subset of the inner squares
    } while (occupied);
}

// The squares of the line through s in direction (df, dr), s excluded.
Bitboard lineThrough(int s, int df, int dr) { return rayAttacks(s, df, dr, 0) | rayAttacks(s, -df, -dr, 0); }

void initSliders() {
    const Bitboard innerRanks = ~(rankMask[0] | rankMask[7]);
    const Bitboard innerFiles = ~(fileMask[0] | fileMask[7]);
    for (int s = 0; s < 64; s++) {
        const int r = rankOf(s), f = fileOf(s);
        const Bitboard a8h1 = lineThrough(s, 1, -1) & innerFiles, a1h8 = lineThrough(s, 1, 1) & innerFiles;
        diagonalInner[s] = {a8h1, a1h8};
        fillLine(rankAttacks[s], s, 1, 0, rankMask[r] & innerFiles,
                 [s](Bitboard o) { return rankIndex(s, o); });
        fillLine(fileAttacks[s], s, 0, 1, fileMask[f] & innerRanks,
                 [s](Bitboard o) { return fileIndex(s, o); });
        fillLine(diagA8H1Attacks[s], s, 1, -1, a8h1, [a8h1](Bitboard o) { return diagonalIndex(o, a8h1); });
        fillLine(diagA1H8Attacks[s], s, 1, 1, a1h8, [a1h8](Bitboard o) { return diagonalIndex(o, a1h8); });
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
