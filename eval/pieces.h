// Piece, mobility and king-safety terms; each is a bonus for the colour that owns the piece
// unless it says White's view.
#pragma once

#include "eval/pawn_hash.h"
#include "position/tables.h"

// Pieces near the enemy king, by distance to it (0..7): they take part in an attack on it.
inline constexpr int KnightTropism[8] = {15, 14, 10, 4, -1, -7, -9, -10};
inline constexpr int BishopTropism[8] = {15, 14, 10, 4, -1, -7, -9, -10};
inline constexpr int RookTropism[8] = {25, 24, 20, 14, 9, 3, 1, 0};
// The king's own danger by its square, White's view; Black reads square 63 - s. Low in the
// castled corners and on the back rank, high once the king has left its first ranks.
inline constexpr int KingDangerTable[64] = {
    3, 0, 1, 3, 3, 1, 0, 3, 5, 2, 3, 5, 5, 3, 2, 5, 6, 4, 5, 6, 6, 5, 4, 6, 8, 5, 6, 8, 8, 6, 5, 8,
    8, 5, 6, 8, 8, 6, 5, 8, 8, 5, 6, 8, 8, 6, 5, 8, 8, 5, 6, 8, 8, 6, 5, 8, 8, 5, 6, 8, 8, 6, 5, 8,
};

// A blockader, the piece right in front of an enemy passed pawn, stops it; more on the d- and
// e-files, where it also holds the centre.
constexpr int BlockadeBonus = 3;
constexpr int CentralBlockadeBonus = 6;

// Knights. An outpost (a square of the outpost table that no enemy pawn can ever attack)
// is worth this many times its outpost table value, and more again when a pawn guards it.
constexpr int KnightOutpostWeight = 9;
constexpr int KnightOutpostDefendedBonus = 9;
// A knight attacking an enemy pawn on one of the enemy's weak (isolated or backward) files;
// the endgame bonus is larger, as such a pawn is then often lost.
constexpr int KnightOnWeakPawnBonus = 5;
constexpr int KnightOnWeakPawnEndgameBonus = 10;
// Two knights guarding each other.
constexpr int KnightsGuardingBonus = 4;

// Bishops: each square of its two diagonals, and a diagonal to the enemy king that no enemy
// pawn blocks (other men there may be pinned or driven off).
constexpr int BishopMobilityWeight = 3;
constexpr int BishopKingDiagonalBonus = 3;
// Two bishops together cover both square colours.
constexpr int BishopPairBonus = 20;
// A lone bishop is hemmed in by its own pawns standing on its colour: per such pawn, in the
// middlegame and (where the bishop matters more) in the endgame.
constexpr int BadBishopPerPawn = 2;
constexpr int BadBishopPerPawnEndgame = 4;

// Rooks. A rook on the enemy king's file or rank with none of its own pawns in between, once
// the opening is over.
constexpr int RookKingLineBonus = 5;
// A rook on a file without own pawns: more if the enemy has a weak pawn there; an open file
// (no pawns at all) more than a half-open one, and more again when two rooks share it.
constexpr int RookOnWeakFileBonus = 4;
constexpr int RookOpenFileBonus = 16;
constexpr int RookDoubledOpenFileBonus = 21;
constexpr int RookHalfOpenFileBonus = 8;
// Each of two rooks on the seventh rank (the enemy's second), where they eat pawns and shut
// the enemy king in.
constexpr int RooksOnSeventhBonus = 23;
// In the endgame, a rook behind a passed pawn of either colour: it pushes its own and chases
// the enemy's.
constexpr int RookBehindPasserBonus = 12;

// Queens. The enemy king in more danger than the own one by more than the gap: the queen
// leads the attack.
constexpr int QueenAttackBonus = 10;
constexpr int QueenAttackDangerGap = 5;
// Once the opening is over, a queen with no own pawn on its line to the enemy king.
constexpr int QueenKingLineBonus = 5;
// With more than QueenFarWingMinPawns pawns on the board, a queen on the wing away from the
// enemy king (files a-b against a king on f-h, g-h against a-c) is out of play.
constexpr int QueenFarWingPenalty = 10;
constexpr int QueenFarWingMinPawns = 4;

// An uncastled king on f1 or g1 (f8, g8) with its own rook on g1 or h1 (g8, h8) shuts the
// rook in.
constexpr int KingShutsRookPenalty = 40;

// Centre and castling, before the endgame, for a colour that could castle at the root: a d4
// pawn with c2 behind it and a minor piece on c3, before e4; a d2 or e2 pawn with a man in
// front of it; castled on the wing whose shelter is weaker; castling rights lost without
// castling.
constexpr int QueenPawnCentreBonus = 5;
constexpr int CentrePawnAtHomeBonus = 5;
constexpr int CastledWeakWingPenalty = 25;
constexpr int CastlingLostPenalty = 40;

// King danger: a fianchettoed bishop still guarding the holes of its pushed knight's pawn
// relieves it; for a king on the d- or e-file, its own file and each neighbouring one without
// pawns add to it. The danger counts times the enemy's piece weight, over 16 (the shift).
constexpr int FianchettoRelief = 4;
constexpr int OpenFileNearCentralKing = 6;
constexpr int KingDangerShift = 4;

// King zone: the difference of the two sides' attacks on the squares around the enemy king
// counts KingZoneAttackWeight times, on top of the square of each side's attacks in excess of
// the defender's shelter (ShelterPerAttack shelter points, pawns and bishops around the king,
// cancel one attack). A square attacked twice or more with a queen among the attackers counts
// QueenZoneAttackWeight attacks more.
constexpr int KingZoneAttackWeight = 2;
constexpr int QueenZoneAttackWeight = 2;
constexpr int ShelterPerAttack = 3;

int evaluateKnight(int square, int colour);
int evaluateBishop(int square, int colour);
int evaluateRook(int square, int colour);
int evaluateQueen(int square, int colour);
int evaluateKing(int square, int colour, int ply);
// The piece terms of one colour, knights, bishops, rooks, queens, then the king, summed; with
// byType, each type's sum as well, by piece type. In the same file as the terms, so that the
// walk takes them inline for its colour.
template <int Colour>
int pieceTermsOf(int ply, int* byType);

// White's view.
int centreAndCastling(int ply);
// Each king's danger from its square, its pawn shelter and the open files around it, weighed
// by the piece weight the enemy has left to attack with; stores both dangers in evalScratch.
int kingDanger();
// Attacks on the squares around each king against the shelter of its pawns and bishops.
int kingZoneTerm();
// Bishop pair and bad bishop (perPawn for each own pawn on a lone bishop's colour).
int bishopPairTerm(int perPawn);
// All piece terms of the endgame path, White's view; rooks use evaluateRook.
int evaluateEndgame();
int evaluateKnightEndgame(int square, int colour);
int evaluateBishopEndgame(int square, int colour);
int evaluateQueenEndgame(int square, int colour);
int evaluateKingEndgame(int square, int colour);

// Light squares: b1, d1, ..., a2, ...
constexpr Bitboard lightSquaresMask() {
    Bitboard m = 0;
    for (int s = 0; s < 64; ++s)
        if ((fileOf(s) + rankOf(s)) & 1) m |= bitOf(s);
    return m;
}
constexpr Bitboard LightSquares = lightSquaresMask();

constexpr int chebyshevDistance(int a, int b) {
    int df = fileOf(a) - fileOf(b), dr = rankOf(a) - rankOf(b);
    if (df < 0) df = -df;
    if (dr < 0) dr = -dr;
    return df > dr ? df : dr;
}

// The smaller of the differences of the two diagonal numbers (file - rank, file + rank).
constexpr int diagonalDistance(int a, int b) {
    int d1 = (fileOf(a) - rankOf(a)) - (fileOf(b) - rankOf(b));
    int d2 = (fileOf(a) + rankOf(a)) - (fileOf(b) + rankOf(b));
    if (d1 < 0) d1 = -d1;
    if (d2 < 0) d2 = -d2;
    return d1 < d2 ? d1 : d2;
}

// The king-nearness terms of a piece, by the enemy king's square and the piece's, [king][square]:
// the tropism of knights, bishops and rooks, the bishops' diagonal nearness
// 2 * (4 - diagonalDistance) and the queens' 2 * (7 - rank and file distance). Read from one
// line per table for a given king instead of working out the distances for every piece.
struct KingNearness {
    int8_t knight[64][64];
    int8_t bishop[64][64];
    int8_t rook[64][64];
    int8_t queen[64][64];
};

constexpr KingNearness buildKingNearness() {
    KingNearness t{};
    for (int k = 0; k < 64; ++k)
        for (int s = 0; s < 64; ++s) {
            const int d = chebyshevDistance(s, k);
            int dr = rankOf(s) - rankOf(k), df = fileOf(s) - fileOf(k);
            if (dr < 0) dr = -dr;
            if (df < 0) df = -df;
            t.knight[k][s] = int8_t(KnightTropism[d]);
            t.bishop[k][s] = int8_t(2 * (4 - diagonalDistance(s, k)) + BishopTropism[d]);
            t.rook[k][s] = int8_t(RookTropism[d]);
            t.queen[k][s] = int8_t(2 * (7 - dr - df));
        }
    return t;
}
inline constexpr KingNearness kingNearness = buildKingNearness();

// A piece standing right in front of an enemy passed pawn.
inline int blockadeBonus(int s, int colour) {
    if (colour == White) {
        if (s < 56 && (pos.blackPawns & squareMask[s + 8]) &&
            (pawnInfo.blackPassedFiles & fileBit(fileOf(s))))
            return (fileOf(s) == 3 || fileOf(s) == 4) ? CentralBlockadeBonus : BlockadeBonus;
    } else {
        if (s >= 8 && (pos.whitePawns & squareMask[s - 8]) &&
            (pawnInfo.whitePassedFiles & fileBit(fileOf(s))))
            return (fileOf(s) == 3 || fileOf(s) == 4) ? CentralBlockadeBonus : BlockadeBonus;
    }
    return 0;
}
