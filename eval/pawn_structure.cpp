#include "eval/pawn_structure.h"

#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "position/tables.h"

const int PawnDuoBonus[8] = {0, 1, 2, 3, 4, 6, 8, 10};
const int BackwardPenalty[3] = {5, 10, 17};
const int IsolatedPenalty[9] = {0, 7, 21, 42, 84, 98, 119, 140, 175};
const int PassedRankBonus[8] = {0, 8, 16, 32, 64, 128, 160, 160};
const int PassedBlockedPenalty[8] = {0, 8, 12, 16, 32, 48, 64, 0};
const int PassedSupportBonus[8] = {0, 0, 0, 5, 10, 20, 30, 0};
const int PassedKingBonus[8] = {0, 0, 0, 0, 10, 50, 100, 0};

namespace {

// Shelter penalty of one wing file, by the first matching case: own pawn on the second,
// third, fourth rank, elsewhere on the file, none at all; and the extra for a file without
// enemy pawns. Rows are files a, b, c, f, g, h.
constexpr int ShelterFiles[6] = {0, 1, 2, 5, 6, 7};
constexpr int ShelterPenalty[6][6] = {
    {0, 2, 5, 8, 10, 6}, {0, 5, 8, 11, 14, 6}, {0, 2, 4, 6, 6, 4},
    {0, 2, 4, 6, 6, 4},  {0, 5, 8, 11, 14, 6}, {0, 2, 5, 8, 10, 6},
};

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

}  // namespace

int evaluatePawnStructure() {
    const uint32_t key = pos.pawnKey;
    lastPawnKey = key;
    lastPawnKeyValid = true;
    PawnHashEntry* entry = pawnHashSlot(key);
    if (entry && entry->key == key) {
        readPawnEntry(*entry, pawnInfo);
        return pawnInfo.score;
    }

    pawnInfo = PawnInfo{};
    pawnInfo.key = key;
    int whiteIsolated = 0, blackIsolated = 0;
    int score = 0;
    const Bitboard white = pos.whitePawns, black = pos.blackPawns;

    // Visiting the pawns one colour at a time gives the same sums as a square-by-square walk.
    for (Bitboard bb = white; bb; bb &= clearMask[firstSquare(bb)]) {
        int s = firstSquare(bb), f = fileOf(s), r = rankOf(s);
        int v = pieceSquareTable[White][Pawn][s];
        bool weak = false;
        pawnInfo.whitePawnFiles |= fileBit(f);
        if (f != 7 && (white & squareMask[s + 1])) v += PawnDuoBonus[r];
        if (popCount(white & fileMask[f]) > 1) v -= 3;
        if (!(white & adjacentFiles[s])) {
            weak = true;
            ++whiteIsolated;
        } else if (!(white & (adjacentFilesBehind[s] | (adjacentFiles[s] & rankMask[r]))) && s < 40) {
            // Backward: black pawns that would take on the square in front, against
            // white pawns beside it that could still come up to guard it.
            int attackers = 0, defenders = 0;
            if (f != 0) {
                attackers += (black & squareMask[s + 15]) != 0;
                defenders += (white & squareMask[s - 1]) != 0;
            }
            if (f != 7) {
                attackers += (black & squareMask[s + 17]) != 0;
                defenders += (white & squareMask[s + 1]) != 0;
            }
            if (attackers > defenders) {
                weak = true;
                if (!(black & fileMask[f])) v -= BackwardPenalty[attackers - defenders];
            }
        }
        if (!(black & passedMaskWhite[s])) pawnInfo.whitePassedFiles |= fileBit(f);
        if (weak) pawnInfo.whiteWeakFiles |= fileBit(f);
        score += v;
    }

    for (Bitboard bb = black; bb; bb &= clearMask[firstSquare(bb)]) {
        int s = firstSquare(bb), f = fileOf(s), r = rankOf(s);
        int v = pieceSquareTable[Black][Pawn][s];
        bool weak = false;
        pawnInfo.blackPawnFiles |= fileBit(f);
        if (f != 7 && (black & squareMask[s + 1])) v += PawnDuoBonus[7 - r];
        if (popCount(black & fileMask[f]) > 1) v -= 3;
        if (!(black & adjacentFiles[s])) {
            weak = true;
            ++blackIsolated;
        } else if (!(black & (adjacentFilesAhead[s] | (adjacentFiles[s] & rankMask[r]))) && s > 23) {
            int attackers = 0, defenders = 0;
            if (f != 0) {
                attackers += (white & squareMask[s - 17]) != 0;
                defenders += (black & squareMask[s - 1]) != 0;
            }
            if (f != 7) {
                attackers += (white & squareMask[s - 15]) != 0;
                defenders += (black & squareMask[s + 1]) != 0;
            }
            if (attackers > defenders) {
                weak = true;
                if (!(white & fileMask[f])) v -= BackwardPenalty[attackers - defenders];
            }
        }
        if (!(white & passedMaskBlack[s])) pawnInfo.blackPassedFiles |= fileBit(f);
        if (weak) pawnInfo.blackWeakFiles |= fileBit(f);
        score -= v;
    }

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
    int score = 0;
    const Bitboard white = pos.whitePawns, black = pos.blackPawns;
    const Bitboard whitePieces = pos.whitePieces, blackPieces = pos.blackPieces;

    for (unsigned files = pawnInfo.whitePassedFiles; files; files &= files - 1) {
        int f = 7 - __builtin_ctz(files);          // the file of the bit cleared below
        int p = firstSquare(white & fileMask[f]);  // rearmost white pawn of the file
        if (p == NoSquare) continue;               // stale file set: nothing to score
        int r = rankOf(p);
        int v = PassedRankBonus[r];
        if (r < 7) {
            Bitboard front = squareMask[p + 8];
            if (blackPieces & front)
                v -= PassedBlockedPenalty[r];
            else if (whitePieces & front)
                v -= PassedBlockedPenalty[r] / 2;
        }
        int k = pos.whiteKingSquare;
        int kf = fileOf(k);
        if ((kf == f - 1 || kf == f + 1) && rankOf(k) >= r) v += PassedKingBonus[r];
        if (white & adjacentFilesRanksMinus1To1[p]) {
            v += PassedSupportBonus[r];
            if (p >= 40) v += 20;
        }
        score += v;
    }

    for (unsigned files = pawnInfo.blackPassedFiles; files; files &= files - 1) {
        int f = 7 - __builtin_ctz(files);
        int p = firstSquare(black & fileMask[f]);  // Black's most advanced pawn of the file
        if (p == NoSquare) continue;
        int r = 7 - rankOf(p);
        int v = PassedRankBonus[r];
        if (r < 7) {
            Bitboard front = squareMask[p - 8];
            if (whitePieces & front)
                v -= PassedBlockedPenalty[r];
            else if (blackPieces & front)
                v -= PassedBlockedPenalty[r] / 2;
        }
        int k = pos.blackKingSquare;
        int kf = fileOf(k);
        if ((kf == f - 1 || kf == f + 1) && rankOf(k) <= rankOf(p)) v += PassedKingBonus[r];
        if (black & adjacentFilesRanksMinus1To1[p]) {
            v += PassedSupportBonus[r];
            if (p < 24) v += 20;
        }
        score -= v;
    }

    int w = outsidePawnTable[pawnInfo.whitePassedFiles][pawnInfo.blackPawnFiles];
    int b = outsidePawnTable[pawnInfo.blackPassedFiles][pawnInfo.whitePawnFiles];
    if (w == 0 || b == 0) {
        uint8_t flags = 0;
        if (w >= 2)
            flags |= 2;
        else if (w == 1 && whitePawnCount > 1)
            flags |= 1;
        if (b >= 2)
            flags |= 8;
        else if (b == 1 && blackPawnCount > 1)
            flags |= 4;
        pawnInfo.outsidePasserFlags |= flags;
    }
    return score;
}
