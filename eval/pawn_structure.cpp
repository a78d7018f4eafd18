#include "eval/pawn_structure.h"

#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "position/tables.h"

namespace {

inline int shelterOfFile(int row, Bitboard ownOnFile, Bitboard enemyOnFile, int rank2, int rank3, int rank4) {
    const int* t = ShelterPenalty[row];
    int f = ShelterFiles[row];
    int v;
    if (ownOnFile & squareMask[makeSquare(f, rank2)])
        v = t[0];
    else if (ownOnFile & squareMask[makeSquare(f, rank3)])
        v = t[1];
    else if (ownOnFile & squareMask[makeSquare(f, rank4)])
        v = t[2];
    else if (ownOnFile)
        v = t[3];
    else
        v = t[4];
    if (!enemyOnFile) v += t[5];
    return v;
}

// Adds one colour's shelter penalties of both wings; rank2 .. rank4 are that colour's second
// to fourth ranks.
inline void scoreShelter(Bitboard own, Bitboard enemy, int rank2, int rank3, int rank4, uint8_t& queenside,
                         uint8_t& kingside) {
    for (int row = 0; row < 6; ++row) {
        Bitboard file = fileMask[ShelterFiles[row]];
        int v = shelterOfFile(row, own & file, enemy & file, rank2, rank3, rank4);
        if (row < 3)
            queenside = uint8_t(queenside + v);
        else
            kingside = uint8_t(kingside + v);
    }
}

// One colour's view of the board: its pawns and the enemy's, ranks counted from its own side,
// and the squares of the pawn structure's tables seen from there.
template <int C>
struct PawnSide {
    static constexpr bool IsWhite = C == White;
    static constexpr int Forward = IsWhite ? 8 : -8;
    static Bitboard own() { return IsWhite ? pos.whitePawns : pos.blackPawns; }
    static Bitboard enemy() { return IsWhite ? pos.blackPawns : pos.whitePawns; }
    static Bitboard ownMen() { return IsWhite ? pos.whitePieces : pos.blackPieces; }
    static Bitboard enemyMen() { return IsWhite ? pos.blackPieces : pos.whitePieces; }
    static int kingSquare() { return IsWhite ? pos.whiteKingSquare : pos.blackKingSquare; }
    static int relativeRank(int s) { return IsWhite ? rankOf(s) : 7 - rankOf(s); }
    static Bitboard behindBeside(int s) { return IsWhite ? adjacentFilesBehind[s] : adjacentFilesAhead[s]; }
    static Bitboard passedMask(int s) { return IsWhite ? passedMaskWhite[s] : passedMaskBlack[s]; }
    static FileSet& pawnFiles() { return IsWhite ? pawnInfo.whitePawnFiles : pawnInfo.blackPawnFiles; }
    static FileSet& passedFiles() { return IsWhite ? pawnInfo.whitePassedFiles : pawnInfo.blackPassedFiles; }
    static FileSet& weakFiles() { return IsWhite ? pawnInfo.whiteWeakFiles : pawnInfo.blackWeakFiles; }
};

// The pawns of colour C, from C's point of view: piece-square values, duos, doubled and
// backward pawns; counts the isolated ones and marks the pawn, passed and weak files.
template <int C>
int scorePawnsOf(int& isolated) {
    using S = PawnSide<C>;
    const Bitboard own = S::own(), enemy = S::enemy();
    int score = 0;
    for (Bitboard bb = own; bb; bb &= clearMask[firstSquare(bb)]) {
        int s = firstSquare(bb), f = fileOf(s), r = S::relativeRank(s);
        int v = pieceSquareTable[C][Pawn][s];
        bool weak = false;
        S::pawnFiles() |= fileBit(f);
        if (f != 7 && (own & squareMask[s + 1])) v += PawnDuoBonus[r];
        if (popCount(own & fileMask[f]) > 1) v -= DoubledPawnPenalty;
        if (!(own & adjacentFiles[s])) {
            weak = true;
            ++isolated;
        } else if (!(own & (S::behindBeside(s) | (adjacentFiles[s] & rankMask[rankOf(s)]))) &&
                   r < BackwardRankLimit) {
            // Backward: enemy pawns that would take on the square in front, against own pawns
            // beside it that could still come up to guard it.
            const int front = s + S::Forward;
            int attackers = 0, defenders = 0;
            if (f != 0) {
                attackers += (enemy & squareMask[front + S::Forward - 1]) != 0;
                defenders += (own & squareMask[s - 1]) != 0;
            }
            if (f != 7) {
                attackers += (enemy & squareMask[front + S::Forward + 1]) != 0;
                defenders += (own & squareMask[s + 1]) != 0;
            }
            if (attackers > defenders) {
                weak = true;
                if (!(enemy & fileMask[f])) v -= BackwardPenalty[attackers - defenders];
            }
        }
        if (!(enemy & S::passedMask(s))) S::passedFiles() |= fileBit(f);
        if (weak) S::weakFiles() |= fileBit(f);
        score += v;
    }
    return score;
}

// The passed pawns of colour C, from C's point of view: one pawn a file (the lowest square of
// the file: White's rearmost, Black's most advanced), by rank, blocked, beside its king, guarded.
template <int C>
int scorePassersOf() {
    using S = PawnSide<C>;
    const Bitboard own = S::own();
    int score = 0;
    for (unsigned files = S::passedFiles(); files; files &= files - 1) {
        int f = 7 - __builtin_ctz(files);        // the file of the bit cleared below
        int p = firstSquare(own & fileMask[f]);  // lowest pawn of the file
        if (p == NoSquare) continue;             // stale file set: nothing to score
        int r = S::relativeRank(p);
        int v = PassedRankBonus[r];
        if (r < 7) {
            Bitboard front = squareMask[p + S::Forward];
            if (S::enemyMen() & front)
                v -= PassedBlockedPenalty[r];
            else if (S::ownMen() & front)
                v -= PassedBlockedPenalty[r] / 2;
        }
        int k = S::kingSquare();
        int kf = fileOf(k);
        if ((kf == f - 1 || kf == f + 1) && S::relativeRank(k) >= r) v += PassedKingBonus[r];
        if (own & adjacentFilesRanksMinus1To1[p]) {
            v += PassedSupportBonus[r];
            if (r >= SupportedPasserFarRank) v += SupportedPasserFarBonus;
        }
        score += v;
    }
    return score;
}

}  // namespace

int evaluatePawnStructure() {
    const uint32_t key = pos.pawnKey;
    pawnState.lastKey = key;
    pawnState.lastKeyValid = true;
    PawnHashEntry* entry = pawnHashSlot(key);
    if (entry && entry->key == key) {
        readPawnEntry(*entry, pawnInfo);
        return pawnInfo.score;
    }

    pawnInfo = PawnInfo{};
    pawnInfo.key = key;
    int whiteIsolated = 0, blackIsolated = 0;
    const Bitboard white = pos.whitePawns, black = pos.blackPawns;
    // Visiting the pawns one colour at a time gives the same sums as a square-by-square walk.
    int score = scorePawnsOf<White>(whiteIsolated) - scorePawnsOf<Black>(blackIsolated);

    int d = whiteIsolated - blackIsolated;
    if (d > 0)
        score -= IsolatedPenalty[d > 8 ? 8 : d];
    else if (d < 0)
        score += IsolatedPenalty[-d > 8 ? 8 : -d];

    scoreShelter(white, black, 1, 2, 3, pawnInfo.whiteQueensideShelter, pawnInfo.whiteKingsideShelter);
    scoreShelter(black, white, 6, 5, 4, pawnInfo.blackQueensideShelter, pawnInfo.blackKingsideShelter);

    pawnInfo.score = int16_t(score);
    if (entry) writePawnEntry(pawnInfo, *entry);
    return score;
}

int evaluatePassedPawns() {
    const int score = scorePassersOf<White>() - scorePassersOf<Black>();

    int w = outsidePawnTable[pawnInfo.whitePassedFiles][pawnInfo.blackPawnFiles];
    int b = outsidePawnTable[pawnInfo.blackPassedFiles][pawnInfo.whitePawnFiles];
    // Outside passers cancel out when both sides have one. A single outside passer is a decoy
    // only with other pawns of its side left to win the game with.
    if (w == 0 || b == 0) {
        uint8_t flags = 0;
        if (w >= 2)
            flags |= WhiteOutsidePassersBothWings;
        else if (w == 1 && whitePawnCount > 1)
            flags |= WhiteOutsidePasser;
        if (b >= 2)
            flags |= BlackOutsidePassersBothWings;
        else if (b == 1 && blackPawnCount > 1)
            flags |= BlackOutsidePasser;
        pawnInfo.outsidePasserFlags |= flags;
    }
    return score;
}
