// Pawn structure: the static layer kept in the pawn caches and the passed pawns scored live.
#pragma once

// White's view. Leaves pawnInfo describing the current pawns.
int evaluatePawnStructure();
// White's view; also ORs the outside-passer flags into pawnInfo.
int evaluatePassedPawns();

// Weights of the pawn terms, from the pawn owner's view; tables indexed by rank are counted
// from the owner's first rank (0) to its eighth (7).

// Two pawns side by side guard each other's advance: the left pawn of a duo, by rank.
inline constexpr int PawnDuoBonus[8] = {0, 1, 2, 3, 4, 6, 8, 10};
// A second pawn on a file blocks the first and covers fewer squares: each pawn of the file.
constexpr int DoubledPawnPenalty = 3;
// A pawn left behind its neighbours, its stop square taken by more enemy pawns than its own can
// guard; by attackers minus defenders. Charged only on a file without enemy pawns, where a
// heavy piece can attack it.
inline constexpr int BackwardPenalty[3] = {5, 10, 17};
// A pawn past its fifth rank (relative rank 5 and up) is not called backward any more.
constexpr int BackwardRankLimit = 5;
// By the difference of the two colours' isolated pawn counts, 0..8: a few isolated pawns are a
// nuisance, many a lost endgame.
inline constexpr int IsolatedPenalty[9] = {0, 7, 21, 42, 84, 98, 119, 140, 175};

// A passed pawn by rank: it grows fast as the pawn nears promotion.
inline constexpr int PassedRankBonus[8] = {0, 8, 16, 32, 64, 128, 160, 160};
// A passed pawn whose square in front is taken by an enemy man, by rank; half as much when its
// own man stands there (it can step aside).
inline constexpr int PassedBlockedPenalty[8] = {0, 8, 12, 16, 32, 48, 64, 0};
// A passed pawn with an own pawn beside it, diagonally behind or ahead, by rank.
inline constexpr int PassedSupportBonus[8] = {0, 0, 0, 5, 10, 20, 30, 0};
// And more when such a supported passer stands on its sixth or seventh rank: the pair can
// hardly be stopped.
constexpr int SupportedPasserFarBonus = 20;
constexpr int SupportedPasserFarRank = 5;
// A passed pawn escorted by its own king on an adjacent file, level with it or ahead, by rank.
inline constexpr int PassedKingBonus[8] = {0, 0, 0, 0, 10, 50, 100, 0};

// The pawn shelter of a king's wing, higher is weaker: the penalty of one wing file by the first
// matching case, own pawn on the second, third, fourth rank, elsewhere on the file, none at
// all; and the extra for a file without enemy pawns, open to the enemy's rooks. The knight's
// files (b, g) matter most, the bishop's (c, f) least. Rows are files a, b, c, f, g, h.
inline constexpr int ShelterFiles[6] = {0, 1, 2, 5, 6, 7};
inline constexpr int ShelterPenalty[6][6] = {
    {0, 2, 5, 8, 10, 6}, {0, 5, 8, 11, 14, 6}, {0, 2, 4, 6, 6, 4},
    {0, 2, 4, 6, 6, 4},  {0, 5, 8, 11, 14, 6}, {0, 2, 5, 8, 10, 6},
};
