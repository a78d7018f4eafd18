// The attack tables, worked out by the compiler: masks, leaper and slider attacks, line tables
// and pawn-structure masks.
#include "position/tables.h"

#include <bit>

namespace {

constexpr bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// The square one (df, dr) step away from s, or -1 off the board.
constexpr int stepFrom(int s, int df, int dr) {
    int file = fileOf(s) + df, rank = rankOf(s) + dr;
    return onBoard(file, rank) ? makeSquare(file, rank) : -1;
}

// The squares one of the given steps away from s: knight and king attacks, pawn sources.
constexpr Bitboard leaperSet(int s, const int (*steps)[2], int count) {
    Bitboard set = 0;
    for (int i = 0; i < count; i++) {
        int t = stepFrom(s, steps[i][0], steps[i][1]);
        if (t >= 0) set |= bitOf(t);
    }
    return set;
}

// Squares on the given files (bit per file index) and ranks lo..hi, clipped to the board.
constexpr Bitboard filesRanks(unsigned files, int lo, int hi) {
    Bitboard set = 0;
    for (int r = lo < 0 ? 0 : lo; r <= hi && r < 8; r++)
        for (int f = 0; f < 8; f++)
            if (files >> f & 1) set |= bitOf(makeSquare(f, r));
    return set;
}

// Files next to f as a bit per file index.
constexpr unsigned neighbourFiles(int f) { return (f > 0 ? 1u << (f - 1) : 0) | (f < 7 ? 1u << (f + 1) : 0); }

// Direction steps as (file, rank) deltas, in RayDirection order.
constexpr int RaySteps[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

// For each 8-bit set of files (file a the high bit), its first and last file; 8 when empty.
constexpr void fillFileScans(AttackTables& out) {
    for (int b = 0; b < 256; b++) {
        int first = 8, last = 8;
        for (int f = 0; f < 8; f++)
            if (b & (0x80 >> f)) {
                if (first == 8) first = f;
                last = f;
            }
        out.firstFile8[b] = uint8_t(first);
        out.lastFile8[b] = uint8_t(last);
    }
}

constexpr void fillMasks(AttackTables& out) {
    for (int s = 0; s < 64; s++) {
        out.squareMask[s] = bitOf(s);
        out.clearMask[s] = ~bitOf(s);
    }
    // Square 64 stands for "no square": its mask is empty.
    out.squareMask[64] = 0;

    for (int i = 0; i < 8; i++) {
        out.rankMask[i] = filesRanks(0xFF, i, i);
        out.fileMask[i] = filesRanks(1u << i, 0, 7);
    }

    for (int d = 0; d < 8; d++)
        for (int s = 0; s < 64; s++) {
            Bitboard set = 0;
            for (int t = stepFrom(s, RaySteps[d][0], RaySteps[d][1]); t >= 0;
                 t = stepFrom(t, RaySteps[d][0], RaySteps[d][1]))
                set |= bitOf(t);
            out.rays[d][s] = set;
        }

    for (int s = 0; s < 64; s++) {
        int f = fileOf(s), r = rankOf(s);
        unsigned side = neighbourFiles(f), own = side | 1u << f;
        out.adjacentFiles[s] = filesRanks(side, 0, 7);
        out.adjacentFilesAhead[s] = filesRanks(side, r + 1, 7);
        out.adjacentFilesBehind[s] = filesRanks(side, 0, r - 1);
        out.passedMaskWhite[s] = filesRanks(own, r + 1, 7);
        out.passedMaskBlack[s] = filesRanks(own, 0, r - 1);
        out.adjacentFilesRanksMinus1To0[s] = r <= 5 ? filesRanks(side, r - 1, r) : 0;
        out.adjacentFilesRanksMinus1To1[s] = r >= 1 && r <= 6 ? filesRanks(side, r - 1, r + 1) : 0;
        out.adjacentFilesRanksPlus2To3[s] = filesRanks(side, r + 2, r + 3);
    }

    constexpr int KnightSteps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                       {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    constexpr int KingSteps[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    // Where a white (below) or black (above) pawn stands when it attacks the square.
    constexpr int BelowSteps[2][2] = {{-1, -1}, {1, -1}};
    constexpr int AboveSteps[2][2] = {{-1, 1}, {1, 1}};
    for (int s = 0; s < 64; s++) {
        out.knightAttacks[s] = leaperSet(s, KnightSteps, 8);
        out.kingAttacks[s] = leaperSet(s, KingSteps, 8);
        out.pawnSourceWhite[s] = leaperSet(s, BelowSteps, 2);
        out.pawnSourceBlack[s] = leaperSet(s, AboveSteps, 2);
    }

    // Every square of the files in an 8-bit set of files.
    for (int b = 0; b < 256; b++) {
        Bitboard set = 0;
        for (int f = 0; f < 8; f++)
            if (b & (0x80 >> f)) set |= out.fileMask[f];
        out.filesMask[b] = set;
    }

    // Ends of pawn set a lying at least two files beyond every file of pawn set b.
    for (int a = 0; a < 256; a++) {
        int fa = out.firstFile8[a], la = out.lastFile8[a];
        for (int b = 0; b < 256; b++) {
            int value = 0;
            if (fa <= 7 && fa < out.firstFile8[b & ~(0x80 >> fa)] - 1) value = 1;
            if (la <= 7 && la > out.lastFile8[b & ~(0x80 >> la)] + 1) value++;
            if (fa == la && value != 0) value = 1;
            out.outsidePawnTable[a][b] = value;
        }
    }
}

// between[a][b]: the squares strictly between two squares on one line, all ones when they share
// none; direction[a][b]: the square step from a towards b, 0 off a line.
constexpr void fillLines(AttackTables& out) {
    for (int a = 0; a < 64; a++)
        for (int b = 0; b < 64; b++) {
            out.between[a][b] = ~Bitboard(0);
            out.direction[a][b] = 0;
        }
    for (int a = 0; a < 64; a++)
        for (int d = 0; d < 8; d++) {
            int df = RaySteps[d][0], dr = RaySteps[d][1];
            Bitboard passed = 0;
            for (int b = stepFrom(a, df, dr); b >= 0; b = stepFrom(b, df, dr)) {
                out.direction[a][b] = int8_t(dr * 8 + df);
                out.between[a][b] = passed;
                passed |= bitOf(b);
            }
        }
}

// Squares a slider on s reaches stepping (df, dr) until the first occupied square.
constexpr Bitboard rayAttacks(int s, int df, int dr, Bitboard occupied) {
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
constexpr void fillLine(Bitboard (&table)[64], int s, int df, int dr, Bitboard inner, Index index) {
    Bitboard occupied = 0;
    do {
        table[index(occupied)] = rayAttacks(s, df, dr, occupied) | rayAttacks(s, -df, -dr, occupied);
        occupied = (occupied - inner) & inner;  // next subset of the inner squares
    } while (occupied);
}

// The squares of the line through s in direction (df, dr), s excluded.
constexpr Bitboard lineThrough(int s, int df, int dr) {
    return rayAttacks(s, df, dr, 0) | rayAttacks(s, -df, -dr, 0);
}

// The bishops' multipliers, printed by tools/find_magics.cpp.
// clang-format off
constexpr Bitboard BishopMagics[64] = {
    0x0020428400408200ull,    0x1000101042208404ull,    0x0000344210421080ull,    0x8010A00811020222ull,
    0x0040602801040900ull,    0x20182C2500411000ull,    0x2810802111101080ull,    0x0800420084014008ull,
    0xD044480821003004ull,    0x0010101050808801ull,    0x00A0882810042211ull,    0x2000004008220800ull,
    0x048E800820882000ull,    0xA000002201100408ull,    0x1440240424048004ull,    0x0001111082200000ull,
    0x0024080204500025ull,    0x0202049404022088ull,    0x0004010041000200ull,    0x2800106012002040ull,
    0x1021482011100800ull,    0x0002208020825010ull,    0x12060202210A0200ull,    0x0404022004105200ull,
    0x40421A8210310240ull,    0x4421240120040110ull,    0x2120010700121048ull,    0x0001100400408020ull,
    0x8401010800910040ull,    0x2402405010880020ull,    0x4210822020080808ull,    0x0524104418400480ull,
    0x2000809001040081ull,    0x00040C0008822108ull,    0x8210860004090411ull,    0xC010040008802100ull,
    0xC00108001C004010ull,    0x0004AA0010018206ull,    0x0030042022084A00ull,    0x0202080A20204400ull,
    0x123100028680D020ull,    0x1007020404024A05ull,    0xC090203610042000ull,    0x00020104060A1200ull,
    0x1002002020801010ull,    0x0028040110410200ull,    0x0020814404008204ull,    0x0088000448880800ull,
    0x0000408A01300200ull,    0x6000404844242002ull,    0x4020212820500012ull,    0x0000040421140004ull,
    0x0021024081040080ull,    0x18601004408022A0ull,    0x08040404008A1200ull,    0x0000080850208200ull,
    0x000A009208052C20ull,    0x02828C0C02410000ull,    0x0206121220028004ull,    0x008C102880808900ull,
    0x8824050200040800ull,    0x028800A102010800ull,    0x04600808808A8104ull,    0x0030100A00441020ull,
};
// clang-format on

// Each square's stretch of the bishop table: every occupancy of its diagonals' inner squares
// (carry-rippler enumeration) at the index its number gives. The numbers never send two
// occupancies with different attacks to one index; the tests compare every entry a lookup
// can reach with a walk on the board.
constexpr void fillBishops(AttackTables& out) {
    const Bitboard edges = out.rankMask[0] | out.rankMask[7] | out.fileMask[0] | out.fileMask[7];
    uint32_t offset = 0;
    for (int s = 0; s < 64; s++) {
        BishopMagic& m = out.bishopMagics[s];
        m.mask = (lineThrough(s, 1, -1) | lineThrough(s, 1, 1)) & ~edges;
        // The stretches add up to the table exactly (5248 = the sum of 2^bits); never past it.
        if (offset + (uint32_t(1) << std::popcount(m.mask)) > uint32_t(BishopTableSize)) break;
        m.magic = BishopMagics[s];
        m.shift = uint32_t(64 - std::popcount(m.mask));
        m.offset = offset;
        Bitboard occupied = 0;
        do {
            out.bishopTable[m.offset + ((occupied * m.magic) >> m.shift)] =
                rayAttacks(s, 1, -1, occupied) | rayAttacks(s, -1, 1, occupied) |
                rayAttacks(s, 1, 1, occupied) | rayAttacks(s, -1, -1, occupied);
            occupied = (occupied - m.mask) & m.mask;
        } while (occupied);
        offset += uint32_t(1) << std::popcount(m.mask);
    }
}

// Rank and file attacks indexed by the occupancy of the line's inner squares (the edges never
// block anything beyond them); the bishops through their multipliers.
constexpr void fillSliders(AttackTables& out) {
    const Bitboard innerRanks = ~(out.rankMask[0] | out.rankMask[7]);
    const Bitboard innerFiles = ~(out.fileMask[0] | out.fileMask[7]);
    for (int s = 0; s < 64; s++) {
        const int r = rankOf(s), f = fileOf(s);
        fillLine(out.rankAttacks[s], s, 1, 0, out.rankMask[r] & innerFiles,
                 [s](Bitboard o) { return rankIndex(s, o); });
        fillLine(out.fileAttacks[s], s, 0, 1, out.fileMask[f] & innerRanks,
                 [s](Bitboard o) { return fileIndex(s, o); });
    }
    fillBishops(out);
    for (int s = 0; s < 64; s++) {
        out.bishopRays[s] = out.bishopTable[out.bishopMagics[s].offset];  // empty board: index 0
        out.rookRays[s] = out.rankAttacks[s][0] | out.fileAttacks[s][0];
    }
}

constexpr AttackTables buildAttackTables() {
    AttackTables out{};
    fillFileScans(out);
    fillMasks(out);
    fillLines(out);
    fillSliders(out);
    for (int s = 0; s < 64; s++) {
        // The diagonal numbers of each square, -7..7.
        out.diagIndexA1H8[s] = fileOf(s) - rankOf(s);
        out.diagIndexA8H1[s] = rankOf(s) + fileOf(s) - 7;
    }
    return out;
}

}  // namespace

constexpr AttackTables attackTables = buildAttackTables();

static_assert(attackTables.fileMask[0] == FileA && ~attackTables.fileMask[7] == notFileH);
