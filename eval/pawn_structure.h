// Pawn structure: the static layer kept in the pawn caches and the passed pawns scored live.
#pragma once

// White's view. Leaves pawnInfo describing the current pawns.
int evaluatePawnStructure();
// White's view; also ORs the outside-passer flags into pawnInfo.
int evaluatePassedPawns();

extern const int PawnDuoBonus[8];
extern const int BackwardPenalty[3];
extern const int IsolatedPenalty[9];
extern const int PassedRankBonus[8];
extern const int PassedBlockedPenalty[8];
extern const int PassedSupportBonus[8];
extern const int PassedKingBonus[8];
