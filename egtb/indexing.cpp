#include "egtb/indexing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#ifdef __BMI2__
#include <immintrin.h>
#endif

const char* const TableNames[TableCount + 1] = {
    "kk",    "kpk",   "knk",   "kbk",   "krk",   "kqk",   "kpkp",  "knkp",  "knkn",  "kbkp",  "kbkn",
    "kbkb",  "krkp",  "krkn",  "krkb",  "krkr",  "kqkp",  "kqkn",  "kqkb",  "kqkr",  "kqkq",  "kppk",
    "knpk",  "knnk",  "kbpk",  "kbnk",  "kbbk",  "krpk",  "krnk",  "krbk",  "krrk",  "kqpk",  "kqnk",
    "kqbk",  "kqrk",  "kqqk",  "kppkp", "kppkn", "kppkb", "kppkr", "kppkq", "knpkp", "knpkn", "knpkb",
    "knpkr", "knpkq", "knnkp", "knnkn", "knnkb", "knnkr", "knnkq", "kbpkp", "kbpkn", "kbpkb", "kbpkr",
    "kbpkq", "kbnkp", "kbnkn", "kbnkb", "kbnkr", "kbnkq", "kbbkp", "kbbkn", "kbbkb", "kbbkr", "kbbkq",
    "krpkp", "krpkn", "krpkb", "krpkr", "krpkq", "krnkp", "krnkn", "krnkb", "krnkr", "krnkq", "krbkp",
    "krbkn", "krbkb", "krbkr", "krbkq", "krrkp", "krrkn", "krrkb", "krrkr", "krrkq", "kqpkp", "kqpkn",
    "kqpkb", "kqpkr", "kqpkq", "kqnkp", "kqnkn", "kqnkb", "kqnkr", "kqnkq", "kqbkp", "kqbkn", "kqbkb",
    "kqbkr", "kqbkq", "kqrkp", "kqrkn", "kqrkb", "kqrkr", "kqrkq", "kqqkp", "kqqkn", "kqqkb", "kqqkr",
    "kqqkq"};

namespace {

// Kinds of men for the enumeration rows: a pawn of the side not to move, then the pawn,
// knight, bishop, rook and queen of the side to move (the kind of a man of the side to move
// is its piece type).
constexpr int KindOtherPawn = 0;
constexpr int KindCount = 6;
constexpr uint8_t Forbidden = 255;  // no number: the man may not stand there
constexpr int NoPair = 4000;        // beyond every pair count: a king pair no table holds
// A placement without an index; it lies past the end of every table, so the probe finds nothing.
constexpr uint32_t BadIndex = 0xFFFFFFFFu;

inline int fileOfSquare(int s) { return s & 7; }
inline int rankOfSquare(int s) { return s >> 3; }
inline int transposed(int s) { return (s & 7) << 3 | s >> 3; }  // mirrored in the a1-h8 diagonal
inline uint64_t bit(int s) { return uint64_t(1) << s; }
inline uint64_t below(int s) { return bit(s) - 1; }  // the squares numbered below s
inline bool kingsTouch(int a, int b) {
    return std::max(std::abs(fileOfSquare(a) - fileOfSquare(b)),
                    std::abs(rankOfSquare(a) - rankOfSquare(b))) <= 1;
}

// Enumeration rows: for kind and the square k of the king the man must not attack, the number
// of each allowed square in square order (Forbidden elsewhere), the way back, and the count.
uint8_t EnumNumber[KindCount][64][64];
uint8_t EnumSquare[KindCount][64][64];
int EnumCount[KindCount][64];

// Whether a man of `kind` may stand on s with the king of the side not to move on k: never on
// the king, never giving it check (that side cannot be in check on our move), pawns never on
// the edge ranks. A pawn of the side not to move (KindOtherPawn) is numbered beside its own
// king: only that square and the edge ranks are closed to it.
bool squareAllowed(int kind, int k, int s) {
    if (s == k) return false;
    const int df = std::abs(fileOfSquare(s) - fileOfSquare(k)),
              dr = std::abs(rankOfSquare(s) - rankOfSquare(k));
    switch (kind) {
        case KindOtherPawn:
            return s >= 8 && s <= 55;
        case 1:
            if (s < 8 || s > 55) return false;
            if (s == k - 7 && fileOfSquare(s) != 0) return false;
            if (s == k - 9 && fileOfSquare(s) != 7) return false;
            return true;
        case 2:
            return !((df == 1 && dr == 2) || (df == 2 && dr == 1));
        case 3:
            return !(df == 1 && dr == 1);
        case 4:
            return df + dr != 1;
        default:
            return std::max(df, dr) > 1;
    }
}

void buildEnumerationRows() {
    for (int kind = 0; kind < KindCount; ++kind)
        for (int k = 0; k < 64; ++k) {
            int n = 0;
            for (int s = 0; s < 64; ++s) {
                EnumNumber[kind][k][s] = Forbidden;
                EnumSquare[kind][k][s] = Forbidden;
                if (squareAllowed(kind, k, s)) {
                    EnumSquare[kind][k][n] = uint8_t(s);
                    EnumNumber[kind][k][s] = uint8_t(n++);
                }
            }
            EnumCount[kind][k] = n;
        }
}

// King pairs: [0] pawnless (first king in a1-d1-d4, second king on or below the long diagonal
// when the first stands on it), [1] with pawns (first king on files a-d).
int16_t PairNumber[2][64][64];
std::vector<std::pair<int, int>> PairSquares[2];

void buildKingPairs() {
    for (int pawnful = 0; pawnful < 2; ++pawnful) {
        PairSquares[pawnful].clear();
        for (int k1 = 0; k1 < 64; ++k1)
            for (int k2 = 0; k2 < 64; ++k2) {
                PairNumber[pawnful][k1][k2] = NoPair;
                const int f1 = fileOfSquare(k1), r1 = rankOfSquare(k1);
                if (kingsTouch(k1, k2) || f1 > 3) continue;
                if (!pawnful && (r1 > f1 || (r1 == f1 && rankOfSquare(k2) > fileOfSquare(k2)))) continue;
                PairNumber[pawnful][k1][k2] = int16_t(PairSquares[pawnful].size());
                PairSquares[pawnful].push_back({k1, k2});
            }
    }
}

// The reflection of a position by its kings' squares (the ranks already turned so that the side
// to move's pawns go up): the king to move onto files a-d (and, without pawns, ranks 1-4 and on
// or below the long diagonal, the other king too when the first stands on it), as a square map
// that every man follows, and the pair's number there.
struct KingFrame {
    int16_t pair;
    uint8_t map;  // into SquareMaps: XOR with 0, 7, 56 or 63 by the low two bits, then
                  // transposed in the long diagonal when bit 2 is set
};
KingFrame KingFrames[2][64][64];
uint8_t SquareMaps[8][64];

void buildKingFrames() {
    static const int Mirrors[4] = {0, 7, 56, 63};
    for (int code = 0; code < 8; ++code)
        for (int s = 0; s < 64; ++s) {
            const int m = s ^ Mirrors[code & 3];
            SquareMaps[code][s] = uint8_t(code & 4 ? transposed(m) : m);
        }
    for (int pawnful = 0; pawnful < 2; ++pawnful)
        for (int k1 = 0; k1 < 64; ++k1)
            for (int k2 = 0; k2 < 64; ++k2) {
                const int mirror =
                    (fileOfSquare(k1) > 3 ? 1 : 0) | (!pawnful && rankOfSquare(k1) > 3 ? 2 : 0);
                const int a = k1 ^ Mirrors[mirror], b = k2 ^ Mirrors[mirror];
                const bool transpose =
                    !pawnful && (rankOfSquare(a) > fileOfSquare(a) ||
                                 (rankOfSquare(a) == fileOfSquare(a) && rankOfSquare(b) > fileOfSquare(b)));
                const int code = mirror | (transpose ? 4 : 0);
                KingFrames[pawnful][k1][k2] = {
                    PairNumber[pawnful][SquareMaps[code][k1]][SquareMaps[code][k2]], uint8_t(code)};
            }
}

// Squares a man of that kind may take for the king pair, the first king's square left out.
inline int menCount(int kind, int k1, int k2) {
    return EnumCount[kind][k2] - (EnumNumber[kind][k2][k1] != Forbidden ? 1 : 0);
}

// Start of each king pair's block of inner indices, and the total.
struct OffsetTable {
    std::vector<int64_t> start;  // one per king pair, then the total
    bool built = false;
};
// [pawnful][first kind + 1][second kind + 1]; kind -1 = no man.
OffsetTable Offsets[2][KindCount + 1][KindCount + 1];

const OffsetTable& offsetTable(int pawnful, int kindA, int kindB) {
    OffsetTable& table = Offsets[pawnful][kindA + 1][kindB + 1];
    if (table.built) return table;
    const auto& pairs = PairSquares[pawnful];
    table.start.assign(pairs.size() + 1, 0);
    int64_t sum = 0;
    for (size_t p = 0; p < pairs.size(); ++p) {
        table.start[p] = sum;
        const auto [k1, k2] = pairs[p];
        if (kindA < 0) {
            sum += 1;
        } else if (kindB < 0) {
            sum += menCount(kindA, k1, k2);
        } else if (kindA == kindB) {
            const int64_t n = menCount(kindA, k1, k2);
            sum += n * (n - 1) / 2;
        } else {
            sum += int64_t(menCount(kindA, k1, k2)) * menCount(kindB, k1, k2);
        }
    }
    table.start[pairs.size()] = sum;
    table.built = true;
    return table;
}

// One man of a table: whether it belongs to the side to move, its type and which of its type.
struct Man {
    bool toMove;
    int type;
    int slot;  // which of its type (0 or 1): its place in the square list
    int kind;  // enumeration kind when it is an inner man
    int at;    // its place in the table's order of men (see indexOfMen)
};

// Men of the side not to move that extend the index, one or two of one type at a time.
struct ExtensionGroup {
    Man men[2];
    int count;
    bool pawn;
    int squares;  // squares left to one man of the group
    int range;    // squares, or squares * (squares - 1) / 2 for two alike
};

// How an index is made for one table and side to move.
// An index is laid out as: king pair, inner men (numbered with the pair, see offsetTable), then
// the extension groups as digits, most significant first; then the en-passant part, if any.
struct TableShape {
    int side;        // 0 White to move, 1 Black
    int pawnful;     // 1 with pawns: only the left-right reflection may be used
    int sideFlip;    // 56 when the side to move is Black in a table with pawns
    int innerCount;  // men numbered with the king pair (0..2)
    Man inner[2];
    const OffsetTable* offsets;
    int groupCount;
    ExtensionGroup groups[3];
    int64_t extensionProduct;  // the product of the groups' ranges
    int64_t mainSize;          // indices of the positions without a capture en passant
    // Positions with a capture en passant, stored after the others: for each king pair, the 14
    // pairs of adjacent pawns on the fifth rank (captured pawn's file, then capturer's), then
    // the square of the fifth man among those left free.
    bool hasEp;
    Man epCapturer, epCaptured, epOther;
    bool epOtherPresent;
    int epOtherRange;
    int64_t size;      // the whole index space until trimmed, then the stored size
    bool sizeTrimmed;  // size cut back to the last legal position
    // Where each man of the table's order stands in the probe's square lists: which list
    // (0 the first side's) and which slot.
    int menCount;
    int listOf[MostTableMen], slotOf[MostTableMen];
};

TableShape Shapes[TableCount + 1][2];
int MenOfTable[TableCount + 1];
int MaterialOfTable[TableCount + 1][10];

// The type of a man's letter in a table name (1 pawn .. 5 queen), 0 for the kings.
int typeOfLetter(char c) {
    switch (c) {
        case 'p':
            return 1;
        case 'n':
            return 2;
        case 'b':
            return 3;
        case 'r':
            return 4;
        case 'q':
            return 5;
        default:
            return 0;
    }
}

// Men of each side in name order (strongest first), with the slot of each among its type and
// its place in the table's order of men: the two kings, then the first side's men and the
// second side's, each by type from the pawns up.
void menOfName(const char* name, std::vector<Man> men[2]) {
    int side = -1;
    int seen[2][6] = {};
    for (const char* c = name; *c; ++c) {
        if (*c == 'k') {
            ++side;
            continue;
        }
        const int type = typeOfLetter(*c);
        men[side].push_back({false, type, seen[side][type]++, type, 0});
    }
    int at = 2;
    for (int s = 0; s < 2; ++s)
        for (int type = 1; type <= 5; ++type)
            for (int k = 0; k < seen[s][type]; ++k)
                for (Man& m : men[s])
                    if (m.type == type && m.slot == k) m.at = at++;
}

// The layout of the index of table id with `side` to move.
void buildShape(int id, int side) {
    std::vector<Man> men[2];
    menOfName(TableNames[id], men);
    TableShape& sh = Shapes[id][side];
    sh = TableShape{};
    sh.side = side;
    sh.menCount = 2;
    sh.listOf[1] = 1;
    for (int s = 0; s < 2; ++s)
        for (const Man& m : men[s]) {
            sh.listOf[m.at] = s;
            sh.slotOf[m.at] = 4 * m.type + m.slot;
            ++sh.menCount;
        }
    std::vector<Man>& own = men[side];
    std::vector<Man>& other = men[side ^ 1];
    for (Man& m : own) m.toMove = true;
    for (Man& m : other) m.toMove = false;
    bool anyPawn = false;
    for (int s = 0; s < 2; ++s)
        for (const Man& m : men[s]) anyPawn |= m.type == 1;
    sh.pawnful = anyPawn ? 1 : 0;
    sh.sideFlip = anyPawn && side == 1 ? 56 : 0;

    // The men of the side to move are numbered first; a bare side to move has the pawns of the
    // other side numbered instead, which need not keep off any king.
    std::vector<Man> inner, extension;
    if (!own.empty()) {
        inner = own;
        extension = other;
    } else {
        for (Man m : other) {
            if (m.type == 1) {
                m.kind = KindOtherPawn;
                inner.push_back(m);
            } else {
                extension.push_back(m);
            }
        }
    }
    sh.innerCount = int(inner.size());
    for (int i = 0; i < sh.innerCount; ++i) sh.inner[i] = inner[i];
    const int kindA = sh.innerCount > 0 ? inner[0].kind : -1;
    const int kindB = sh.innerCount > 1 ? inner[1].kind : -1;
    sh.offsets = &offsetTable(sh.pawnful, kindA, kindB);

    int menPlaced = 2 + sh.innerCount;
    int pawnsPlaced = 0;
    for (const Man& m : inner) pawnsPlaced += m.type == 1;
    sh.extensionProduct = 1;
    for (size_t i = 0; i < extension.size();) {
        ExtensionGroup& g = sh.groups[sh.groupCount++];
        g.count = (i + 1 < extension.size() && extension[i + 1].type == extension[i].type) ? 2 : 1;
        g.men[0] = extension[i];
        g.men[1] = extension[i + g.count - 1];
        g.pawn = extension[i].type == 1;
        g.squares = g.pawn ? 48 - pawnsPlaced : 64 - menPlaced;
        g.range = g.count == 2 ? g.squares * (g.squares - 1) / 2 : g.squares;
        menPlaced += g.count;
        if (g.pawn) pawnsPlaced += g.count;
        sh.extensionProduct *= g.range;
        i += g.count;
    }
    sh.mainSize = sh.offsets->start.back() * sh.extensionProduct;

    // En passant: a pawn of the side to move beside a pawn that has just made its double step.
    int ownPawns = 0, otherPawns = 0;
    for (const Man& m : own) ownPawns += m.type == 1;
    for (const Man& m : other) otherPawns += m.type == 1;
    sh.hasEp = ownPawns > 0 && otherPawns > 0;
    sh.size = sh.mainSize;
    if (sh.hasEp) {
        bool capturerTaken = false, capturedTaken = false;
        for (const Man& m : own) {
            if (m.type == 1 && !capturerTaken) {
                sh.epCapturer = m;
                capturerTaken = true;
            } else {
                sh.epOther = m;
                sh.epOtherPresent = true;
            }
        }
        for (const Man& m : other) {
            if (m.type == 1 && !capturedTaken) {
                sh.epCaptured = m;
                capturedTaken = true;
            } else {
                sh.epOther = m;
                sh.epOtherPresent = true;
            }
        }
        // Four squares are taken by the two pawns and the two squares the double step crossed.
        sh.epOtherRange = !sh.epOtherPresent ? 1 : sh.epOther.type == 1 ? 44 : 58;
        sh.size += int64_t(PairSquares[1].size()) * 14 * sh.epOtherRange;
    }
}

// Squares of one position in the table's frame: the side to move's pawns go up the board.
struct Frame {
    int k1, k2;
    int own[2], ownType[2], ownAt[2], ownCount;
    int other[3], otherType[3], otherAt[3], otherCount;
    int epTarget;  // the square the double step crossed, or -1
};

// Whether a man of `type` (not a king) on s attacks t in the table's frame (pawns go up the
// board); the squares between a slider and t must be empty.
bool attacksSquare(int type, int s, int t, uint64_t occupied) {
    const int df = fileOfSquare(t) - fileOfSquare(s), dr = rankOfSquare(t) - rankOfSquare(s);
    if (type == 1) return dr == 1 && (df == 1 || df == -1);
    if (type == 2) return df * df + dr * dr == 5;
    const bool straight = (df == 0) != (dr == 0), diagonal = df != 0 && (df == dr || df == -dr);
    if (!(type == 3 ? diagonal : type == 4 ? straight : straight || diagonal)) return false;
    const int step = ((dr > 0) - (dr < 0)) * 8 + (df > 0) - (df < 0);
    for (int x = s + step; x != t; x += step)
        if (occupied & bit(x)) return false;
    return true;
}

// A legal position: kings apart, every man on its own square, pawns off the edge ranks, the
// squares the double step crossed and started from empty, the side not to move not in check.
bool frameIsLegal(const Frame& f) {
    if (kingsTouch(f.k1, f.k2)) return false;
    uint64_t occupied = bit(f.k1) | bit(f.k2);
    int placed = 2;
    auto take = [&](int s, int type) {
        if (type == 1 && (s < 8 || s > 55)) return false;
        occupied |= bit(s);
        return std::popcount(occupied) == ++placed;
    };
    for (int i = 0; i < f.ownCount; ++i)
        if (!take(f.own[i], f.ownType[i])) return false;
    for (int i = 0; i < f.otherCount; ++i)
        if (!take(f.other[i], f.otherType[i])) return false;
    if (f.epTarget >= 0 && (occupied & (bit(f.epTarget) | bit(f.epTarget + 8)))) return false;
    for (int i = 0; i < f.ownCount; ++i)
        if (attacksSquare(f.ownType[i], f.own[i], f.k2, occupied)) return false;
    return true;
}

// The n-th square of from..to not in taken, -1 when there are not that many.
int nthFreeSquare(int n, int from, int to, uint64_t taken) {
    uint64_t free = ~taken & (~uint64_t(0) << from) & (~uint64_t(0) >> (63 - to));
    if (n >= std::popcount(free)) return -1;
#ifdef __BMI2__
    free = _pdep_u64(uint64_t(1) << n, free);
#else
    for (; n > 0; --n) free &= free - 1;
#endif
    return std::countr_zero(free);
}

// hi * (hi - 1) / 2 + lo with lo < hi, back to its two numbers (hi at least 1).
void splitPair(int64_t combined, int& hi, int& lo) {
    hi = std::max(1, int((1 + std::sqrt(double(8 * combined + 1))) / 2));
    while (hi > 1 && int64_t(hi) * (hi - 1) / 2 > combined) --hi;
    while (int64_t(hi + 1) * hi / 2 <= combined) ++hi;
    lo = int(combined - int64_t(hi) * (hi - 1) / 2);
}

// An inner man's number back to its square (the first king's square skipped).
int innerSquare(int kind, int k1, int k2, int n) {
    const uint8_t k1Number = EnumNumber[kind][k2][k1];
    const int raw = (k1Number != Forbidden && n >= k1Number) ? n + 1 : n;
    return raw < EnumCount[kind][k2] ? EnumSquare[kind][k2][raw] : -1;
}

// The position of an index of the main part; false when its numbers lead to no square.
bool decodeMain(const TableShape& sh, int64_t index, Frame& f) {
    int64_t rest = index % sh.extensionProduct;
    const int64_t inner = index / sh.extensionProduct;
    const std::vector<int64_t>& start = sh.offsets->start;
    const size_t pair = size_t(std::upper_bound(start.begin(), start.end(), inner) - start.begin()) - 1;
    if (pair >= PairSquares[sh.pawnful].size()) return false;
    f.k1 = PairSquares[sh.pawnful][pair].first;
    f.k2 = PairSquares[sh.pawnful][pair].second;
    f.ownCount = f.otherCount = 0;
    f.epTarget = -1;
    const int64_t combo = inner - start[pair];
    int numbers[2] = {int(combo), 0};
    if (sh.innerCount == 2) {
        const int kindA = sh.inner[0].kind, kindB = sh.inner[1].kind;
        if (kindA == kindB) {
            splitPair(combo, numbers[0], numbers[1]);
        } else {
            const int countB = menCount(kindB, f.k1, f.k2);
            numbers[0] = int(combo / countB);
            numbers[1] = int(combo % countB);
        }
    }
    uint64_t occupied = bit(f.k1) | bit(f.k2), pawns = 0;
    for (int i = 0; i < sh.innerCount; ++i) {
        const Man& m = sh.inner[i];
        const int s = innerSquare(m.kind, f.k1, f.k2, numbers[i]);
        if (s < 0) return false;
        occupied |= bit(s);
        if (m.type == 1) pawns |= bit(s);
        if (m.toMove) {
            f.own[f.ownCount] = s;
            f.ownAt[f.ownCount] = m.at;
            f.ownType[f.ownCount++] = m.type;
        } else {
            f.other[f.otherCount] = s;
            f.otherAt[f.otherCount] = m.at;
            f.otherType[f.otherCount++] = m.type;
        }
    }
    int64_t digits[3];
    for (int g = sh.groupCount - 1; g >= 0; --g) {
        digits[g] = rest % sh.groups[g].range;
        rest /= sh.groups[g].range;
    }
    for (int g = 0; g < sh.groupCount; ++g) {
        const ExtensionGroup& grp = sh.groups[g];
        int n[2] = {int(digits[g]), 0};
        if (grp.count == 2) splitPair(digits[g], n[0], n[1]);
        uint64_t added = 0;
        for (int i = 0; i < grp.count; ++i) {
            const int s = grp.pawn ? nthFreeSquare(n[i], 8, 55, pawns) : nthFreeSquare(n[i], 0, 63, occupied);
            if (s < 0) return false;
            added |= bit(s);
            f.other[f.otherCount] = s;
            f.otherAt[f.otherCount] = grp.men[i].at;
            f.otherType[f.otherCount++] = grp.men[i].type;
        }
        occupied |= added;
        if (grp.pawn) pawns |= added;
    }
    return true;
}

// The position of an index of the en-passant part (after mainSize), pawns on the fifth rank.
bool decodeEp(const TableShape& sh, int64_t index, Frame& f) {
    const int64_t e = index - sh.mainSize;
    const int otherNumber = int(e % sh.epOtherRange);
    const int combo = int(e / sh.epOtherRange % 14);
    const size_t pair = size_t(e / sh.epOtherRange / 14);
    if (pair >= PairSquares[1].size()) return false;
    f.k1 = PairSquares[1][pair].first;
    f.k2 = PairSquares[1][pair].second;
    // combo 0 is the a-pawn taken from b; then b from a, b from c, ..., h from g.
    const int capturedFile = (combo + 1) / 2;
    const int capturerFile = combo == 0 ? 1 : (combo % 2 == 1 ? capturedFile - 1 : capturedFile + 1);
    const int capturer = 32 + capturerFile, captured = 32 + capturedFile;
    f.epTarget = 40 + capturedFile;
    f.ownCount = f.otherCount = 0;
    f.own[f.ownCount] = capturer;
    f.ownAt[f.ownCount] = sh.epCapturer.at;
    f.ownType[f.ownCount++] = 1;
    f.other[f.otherCount] = captured;
    f.otherAt[f.otherCount] = sh.epCaptured.at;
    f.otherType[f.otherCount++] = 1;
    if (sh.epOtherPresent) {
        const uint64_t taken = bit(capturer) | bit(captured) | bit(f.epTarget) | bit(f.epTarget + 8);
        const bool pawn = sh.epOther.type == 1;
        const int s = pawn ? nthFreeSquare(otherNumber, 8, 55, taken)
                           : nthFreeSquare(otherNumber, 0, 63, taken | bit(f.k1) | bit(f.k2));
        if (s < 0) return false;
        if (sh.epOther.toMove) {
            f.own[f.ownCount] = s;
            f.ownAt[f.ownCount] = sh.epOther.at;
            f.ownType[f.ownCount++] = sh.epOther.type;
        } else {
            f.other[f.otherCount] = s;
            f.otherAt[f.otherCount] = sh.epOther.at;
            f.otherType[f.otherCount++] = sh.epOther.type;
        }
    }
    return true;
}

// Any index of the table's whole space back to its position; false outside it.
bool decodeIndex(const TableShape& sh, int64_t index, Frame& f) {
    if (index < 0) return false;
    if (index < sh.mainSize) return decodeMain(sh, index, f);
    if (sh.hasEp && index < sh.mainSize + int64_t(PairSquares[1].size()) * 14 * sh.epOtherRange)
        return decodeEp(sh, index, f);
    return false;
}

// The number of an inner man on square s for the king pair, or -1 where it may not stand.
inline int innerNumber(int kind, int k1, int k2, int s) {
    const int raw = EnumNumber[kind][k2][s];
    if (raw == Forbidden) return -1;
    return raw - (EnumNumber[kind][k2][k1] != Forbidden && s > k1 ? 1 : 0);
}

// The index of the position given by its men in the table's order, or BadIndex. The ranks are
// mirrored (flip 56) once for exchanged colours and once more for Black to move with pawns, so
// that the side to move's pawns always go up the board.
uint32_t indexOfSquares(const TableShape& sh, const int* men, int exchanged) {
    const int flip = (exchanged ? 56 : 0) ^ sh.sideFlip;
    const KingFrame frame = KingFrames[sh.pawnful][men[sh.side] ^ flip][men[sh.side ^ 1] ^ flip];
    if (frame.pair == NoPair) return BadIndex;
    const uint8_t* map = SquareMaps[frame.map];
    const int k1 = map[men[sh.side] ^ flip], k2 = map[men[sh.side ^ 1] ^ flip];
    const int pair = frame.pair;
    auto place = [&](const Man& m) { return int(map[men[m.at] ^ flip]); };
    int64_t index = sh.offsets->start[size_t(pair)];
    uint64_t occupied = bit(k1) | bit(k2), pawns = 0;
    int numbers[2];
    for (int i = 0; i < sh.innerCount; ++i) {
        const int s = place(sh.inner[i]);
        numbers[i] = innerNumber(sh.inner[i].kind, k1, k2, s);
        if (numbers[i] < 0) return BadIndex;
        occupied |= bit(s);
        if (sh.inner[i].type == 1) pawns |= bit(s);
    }
    if (sh.innerCount == 1) {
        index += numbers[0];
    } else if (sh.innerCount == 2) {
        if (sh.inner[0].kind == sh.inner[1].kind) {
            const int hi = std::max(numbers[0], numbers[1]), lo = std::min(numbers[0], numbers[1]);
            if (hi == lo) return BadIndex;
            index += int64_t(hi) * (hi - 1) / 2 + lo;
        } else {
            index += int64_t(numbers[0]) * menCount(sh.inner[1].kind, k1, k2) + numbers[1];
        }
    }
    for (int g = 0; g < sh.groupCount; ++g) {
        const ExtensionGroup& grp = sh.groups[g];
        int n[2] = {0, 0};
        uint64_t added = 0;
        for (int i = 0; i < grp.count; ++i) {
            const int s = place(grp.men[i]);
            if (grp.pawn) {
                if (s < 8 || s > 55) return BadIndex;
                n[i] = s - 8 - std::popcount(pawns & below(s));
            } else {
                n[i] = s - std::popcount(occupied & below(s));
            }
            added |= bit(s);
        }
        int64_t number = n[0];
        if (grp.count == 2) {
            const int hi = std::max(n[0], n[1]), lo = std::min(n[0], n[1]);
            if (hi == lo) return BadIndex;
            number = int64_t(hi) * (hi - 1) / 2 + lo;
        }
        if (number < 0 || number >= grp.range) return BadIndex;
        index = index * grp.range + number;
        occupied |= added;
        if (grp.pawn) pawns |= added;
    }
    return uint32_t(index);
}

// The same from the square lists of the probe.
uint32_t computeIndex(const TableShape& sh, const int* first, const int* second, int exchanged) {
    int men[MostTableMen];
    const int* lists[2] = {first, second};
    for (int at = 0; at < sh.menCount; ++at) men[at] = lists[sh.listOf[at]][sh.slotOf[at]];
    return indexOfSquares(sh, men, exchanged);
}

// One plain function per table and side, for the table of index functions.
template <int Id, int Side>
uint32_t indexOf(const int* first, const int* second, int, int exchanged) {
    return computeIndex(Shapes[Id][Side], first, second, exchanged);
}

template <size_t... Ids>
constexpr std::array<std::array<IndexFunction, 2>, sizeof...(Ids)> indexFunctionRows(
    std::index_sequence<Ids...>) {
    return {{{Ids == 0 ? nullptr : &indexOf<int(Ids), 0>, Ids == 0 ? nullptr : &indexOf<int(Ids), 1>}...}};
}

// A table ends at its last legal position: the indices after it are not stored.
int64_t storedSize(const TableShape& sh) {
    int64_t size = sh.size;
    Frame f;
    while (size > 0 && !(decodeIndex(sh, size - 1, f) && frameIsLegal(f))) --size;
    return size;
}

bool indexingBuilt = false;

}  // namespace

constexpr std::array<std::array<IndexFunction, 2>, TableCount + 1> indexFunction =
    indexFunctionRows(std::make_index_sequence<TableCount + 1>{});

void initTablebaseIndexing() {
    if (indexingBuilt) return;
    buildEnumerationRows();
    buildKingPairs();
    buildKingFrames();
    for (int id = 1; id <= TableCount; ++id) {
        std::vector<Man> men[2];
        menOfName(TableNames[id], men);
        MenOfTable[id] = 2 + int(men[0].size() + men[1].size());
        std::memset(MaterialOfTable[id], 0, sizeof MaterialOfTable[id]);
        for (int s = 0; s < 2; ++s)
            for (const Man& m : men[s]) ++MaterialOfTable[id][5 * s + m.type - 1];
        // The stored sizes are found on first request: finding one means walking back over
        // the illegal positions at the end of the index space, which for all 220 tables took
        // most of the engine's start-up, while a run only needs those of the tables it finds.
        for (int side = 0; side < 2; ++side) buildShape(id, side);
    }
    indexingBuilt = true;
}

int64_t tablePositions(int id, int side) {
    if (!indexingBuilt || id < 1 || id > TableCount || side < 0 || side > 1) return 0;
    TableShape& sh = Shapes[id][side];
    if (!sh.sizeTrimmed) {
        sh.size = storedSize(sh);
        sh.sizeTrimmed = true;
    }
    return sh.size;
}

int tableMen(int id) { return id >= 1 && id <= TableCount ? MenOfTable[id] : 0; }

void tableMaterial(int id, int counts[10]) {
    for (int i = 0; i < 10; ++i) counts[i] = id >= 1 && id <= TableCount ? MaterialOfTable[id][i] : 0;
}

int tableIdOfName(const char* name) {
    for (int id = 1; id <= TableCount; ++id)
        if (std::strcmp(TableNames[id], name) == 0) return id;
    return 0;
}

uint32_t indexOfMen(int id, int side, const int* men) { return indexOfSquares(Shapes[id][side], men, 0); }

bool menOfIndex(int id, int side, uint32_t index, int* men, int& epSquare) {
    if (id < 1 || id > TableCount || side < 0 || side > 1) return false;
    const int64_t size = tablePositions(id, side);
    const TableShape& sh = Shapes[id][side];
    Frame f;
    if (int64_t(index) >= size || !decodeIndex(sh, index, f) || !frameIsLegal(f)) return false;
    // The frame puts the side to move's pawns going up; undo that for Black to move.
    const int flip = sh.sideFlip;
    men[side] = f.k1 ^ flip;
    men[side ^ 1] = f.k2 ^ flip;
    for (int i = 0; i < f.ownCount; ++i) men[f.ownAt[i]] = f.own[i] ^ flip;
    for (int i = 0; i < f.otherCount; ++i) men[f.otherAt[i]] = f.other[i] ^ flip;
    epSquare = f.epTarget >= 0 ? f.epTarget ^ flip : NoEpSquare;
    return true;
}

bool positionOfIndex(int id, int side, uint32_t index, TablePlacement& out) {
    int men[MostTableMen];
    if (!menOfIndex(id, side, index, men, out.epSquare)) return false;
    const TableShape& sh = Shapes[id][side];
    std::fill(out.first, out.first + SquareListSize, 0);
    std::fill(out.second, out.second + SquareListSize, 0);
    int* lists[2] = {out.first, out.second};
    for (int at = 0; at < sh.menCount; ++at) lists[sh.listOf[at]][sh.slotOf[at]] = men[at];
    // Each list keeps its men of one type in increasing square order.
    for (int at = 1; at < sh.menCount; ++at) {
        int* list = lists[sh.listOf[at]];
        const int slot = sh.slotOf[at];
        if (sh.listOf[at - 1] == sh.listOf[at] && sh.slotOf[at - 1] == slot - 1 && slot % 4 == 1 &&
            list[slot] < list[slot - 1])
            std::swap(list[slot], list[slot - 1]);
    }
    return true;
}
