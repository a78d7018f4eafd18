// The evaluation frame: material, lazy exits, the order of the terms and the final score.
#include "eval/evaluate.h"

#include <cstdint>

#include "eval/pawn_hash.h"
#include "eval/pawn_structure.h"
#include "eval/pieces.h"
#include "eval/trace.h"
#include "position/tables.h"

// Turns the current position into a score for the side to move, adding terms from cheap to costly
// so that a result far outside the window can return early. Sums are kept from White's view,
// material in balance and the rest in positional, and the sign is turned only on the way out. The
// steps depend on their order: the piece counts feed the draw rules, and the pawn step fills
// pawnInfo for the later terms. evalRoot carries the phase and the lazy margin from call to call,
// while evalScratch holds the values of the latest one.
EvalRoot evalRoot;
EvalScratch evalScratch;

// Weight 3 against 0 is a draw either way round, but 3 against 3 is not covered and gets a normal
// evaluation.
int isInsufficientMaterial() {
    return (whitePieceWeight == 0 && (blackPieceWeight == 0 || blackPieceWeight == 3)) ||
           (whitePieceWeight == 3 && blackPieceWeight == 0);
}

namespace {

// What an evaluation of a position worked out beyond the material, for another evaluation of the
// same position in the same search: the positional part through king safety (on the endgame
// path, the whole positional part), the king dangers, and the piece terms with the bishop pair
// once they have been scored. All of it follows from the placement, the castling bytes of the
// ply and of the root, and what the root preparation fixed, which is what the key covers. 16 bytes an entry:
// the parts are a few thousand at most, and a part that does not fit is not remembered.
struct RememberedEvaluation {
    uint64_t key;  // 0: nothing
    int16_t positional;
    int16_t pieces;  // NotScored until the piece terms have been scored
    int16_t whiteKingDanger, blackKingDanger;
};
constexpr int16_t NotScored = INT16_MIN;
// 256 KiB: a larger table holds a few more positions but waits longer for them.
constexpr int RememberedEntries = 1 << 14;
RememberedEvaluation remembered[RememberedEntries];
// Bumped by every root preparation: the entries of earlier searches no longer match.
uint64_t rememberedGeneration = 1;

inline bool fitsEntry(int v) { return v > NotScored && v <= INT16_MAX; }

inline uint64_t rememberedKey(int ply) {
    const PlyState &state = plyState[ply], &root = plyState[0];
    const uint64_t context = uint64_t(state.whiteCastling) | uint64_t(state.blackCastling) << 8 |
                             uint64_t(root.whiteCastling) << 16 | uint64_t(root.blackCastling) << 24 |
                             rememberedGeneration << 32;
    const uint64_t key = pos.hashKey ^ context * 0x9E3779B97F4A7C15ull;
    return key != 0 ? key : 1;
}

// Fills an entry with the positional part through king safety and the king dangers, when they
// fit; the piece terms come later.
inline void remember(RememberedEvaluation& memo, uint64_t key, int positional) {
    if (!fitsEntry(positional) || !fitsEntry(evalScratch.whiteKingDanger) ||
        !fitsEntry(evalScratch.blackKingDanger))
        return;
    memo.key = key;
    memo.positional = int16_t(positional);
    memo.pieces = NotScored;
    memo.whiteKingDanger = int16_t(evalScratch.whiteKingDanger);
    memo.blackKingDanger = int16_t(evalScratch.blackKingDanger);
}

// Clamps the weight to the table's range: -1 reads entry 0 (96), 130 reads entry 127 (12).
inline int passerScale(int weight) { return PasserScale[weight < 0 ? 0 : weight > 127 ? 127 : weight]; }

inline int absolute(int x) { return x < 0 ? -x : x; }

// An exit of the evaluation: the returned score and where it was left, in the terms record.
inline int exitWith(EvalTerms& terms, EvalExit exit, int score) {
    terms.exit = exit;
    terms.score = score;
    return score;
}

// The score for the side to move, from White's score; the first lazy margin follows the
// largest positional part seen.
inline int finishScore(EvalTerms& terms, int side, int score, int positional, int& lazyMargin,
                       EvalExit exit) {
    if (absolute(positional) >= lazyMargin) lazyMargin = absolute(positional);
    terms.positional = positional;
    return exitWith(terms, exit, side == White ? score : -score);
}

// Step 11's score once the endgame's positional part is known.
inline int endgameScore(EvalTerms& terms, int side, int balance, int positional, int& lazyMargin) {
    int score;
    if ((evalScratch.whiteCannotWin && balance > 0) || (evalScratch.blackCannotWin && balance < 0))
        score = 0;
    else
        score = balance + positional;
    if (evalScratch.sameColouredBishops) score >>= 1;
    return finishScore(terms, side, score, positional, lazyMargin, ExitEndgame);
}

// Step 12: true, with the score in s, when material and the positional part so far lie far
// enough outside the window that the piece terms cannot bring the score back.
inline bool outsideBeforePieces(int side, int balance, int positional, int alpha, int beta, int& s) {
    const int t = balance + positional;
    s = side == White ? t : -t;
    return s + PositionalLazyMargin < alpha || s - PositionalLazyMargin > beta;
}

// The steps of an evaluation, numbered as in the comments below:
//   1-2. material, and the dead draws first;    3. extra minor pieces against equal heavy ones;
//   4. endings one side cannot win, bishops of one colour;    5. the lazy exit on material;
//   6-7. pawn structure and passed pawns;    8. outside passed pawns;    9. centre and castling;
//   10. king safety;    11. the endgame's path (it ends there);    12. the lazy exit on the
//   positional part so far;    13. the pieces and the bishop pair;    14. tempo;    15. the score.
// Each term scored is also kept in terms. The engine's own evaluations pass a record that
// nothing reads, so the compiler drops those stores; the trace passes its own. Traced only asks
// the piece loops for their totals by type. The remembering variant (the search's) takes steps
// 6 to 13 from an earlier evaluation of the same position when it can, and leaves what it works
// out for a later one.
template <bool Traced, bool Remembering>
[[gnu::always_inline]] inline int evaluateWith(int side, int alpha, int beta, int ply, int& lazyMargin,
                                               EvalTerms& terms) {
    const Bitboard whitePawns = pos.whitePawns, blackPawns = pos.blackPawns;

    // 1-2. Material; dead draws first.
    int balance = whiteMaterial - blackMaterial;
    terms.material = balance;
    if (!whitePawns && !blackPawns && isInsufficientMaterial()) {
        evalScratch.materialBalance = balance;
        return exitWith(terms, ExitInsufficient, 0);
    }

    // 3. Extra minor pieces against equal (or nearly equal) heavy pieces.
    countPieces();
    if (evalScratch.whiteMinors != evalScratch.blackMinors) {
        const int majorGap = absolute(evalScratch.whiteMajors - evalScratch.blackMajors);
        const int minorGap = absolute(evalScratch.whiteMinors - evalScratch.blackMinors);
        if (majorGap == 0 || (majorGap == 1 && minorGap >= 2) || (majorGap == 2 && minorGap >= 3)) {
            const int adjustment =
                evalScratch.whiteMinors > evalScratch.blackMinors ? MinorPieceEdge : -MinorPieceEdge;
            balance += adjustment;
            terms.minorAdjustment = adjustment;
        }
    }
    evalScratch.materialBalance = balance;

    // 4. Endgames that one side cannot win (a lone minor piece without pawns cannot mate), and
    // bishops of one colour, where the ending is scored at half.
    evalScratch.whiteCannotWin = evalScratch.blackCannotWin = evalScratch.sameColouredBishops = false;
    if (evalRoot.gamePhase == PhaseEndgame && evalScratch.whiteMajors == 0 && evalScratch.blackMajors == 0 &&
        evalScratch.whiteMinors + evalScratch.blackMinors <= 2) {
        if (!pos.whiteBishops || !pos.blackBishops) {
            if (evalScratch.whiteMinors == 1 && !whitePawns)
                evalScratch.whiteCannotWin = true;
            else if (evalScratch.blackMinors == 1 && !blackPawns)
                evalScratch.blackCannotWin = true;
        } else {
            evalScratch.sameColouredBishops =
                !(pos.whiteBishops & LightSquares) == !(pos.blackBishops & LightSquares);
        }
    }
    terms.whiteCannotWin = evalScratch.whiteCannotWin;
    terms.blackCannotWin = evalScratch.blackCannotWin;
    terms.sameColouredBishops = evalScratch.sameColouredBishops;

    // 5. Far outside the window on material alone.
    {
        const int s = side == White ? balance : -balance;
        if (s - lazyMargin >= beta) return exitWith(terms, ExitLazyMaterial, s - lazyMargin);
        if (s + lazyMargin <= alpha) return exitWith(terms, ExitLazyMaterial, s + lazyMargin);
    }

    // Steps 6 to 13 from an earlier evaluation of this position, when it went far enough.
    RememberedEvaluation* memo = nullptr;
    uint64_t key = 0;
    if constexpr (Remembering) {
        key = rememberedKey(ply);
        memo = &remembered[key & (RememberedEntries - 1)];
        if (memo->key == key) {
            evalScratch.whiteKingDanger = memo->whiteKingDanger;
            evalScratch.blackKingDanger = memo->blackKingDanger;
            if (evalRoot.gamePhase == PhaseEndgame)
                return endgameScore(terms, side, balance, memo->positional, lazyMargin);
            int s;
            if (outsideBeforePieces(side, balance, memo->positional, alpha, beta, s)) return s;
            if (memo->pieces != NotScored) {
                const int positional =
                    memo->positional + memo->pieces + (side == White ? TempoBonus : -TempoBonus);
                return finishScore(terms, side, balance + positional, positional, lazyMargin, ExitFull);
            }
        }
        // Left unmatched until this evaluation has filled it.
        memo->key = 0;
    }

    // 6-7. Pawn structure, from the caches when the pawns have not changed.
    int positional = 0;
    if (!whitePawns && !blackPawns) {
        setPawnlessInfo();
    } else {
        const bool cached = pawnState.lastKeyValid && pos.pawnKey == pawnState.lastKey;
        positional = cached ? pawnInfo.score : evaluatePawnStructure();
        terms.pawnStructure = positional;
        terms.pawnFromCache = cached;
        if (pawnInfo.whitePassedFiles | pawnInfo.blackPassedFiles) {
            const int passed = evaluatePassedPawns();
            positional += passed;
            terms.passedPawns = passed;
        }
    }

    // 8. Outside passed pawns count for more with fewer enemy pieces to stop them.
    {
        const int flags = pawnInfo.outsidePasserFlags;
        int outside = 0;
        if (flags & WhiteOutsidePasser)
            outside += passerScale(blackPieceWeight);
        else if (flags & WhiteOutsidePassersBothWings)
            outside += 2 * passerScale(blackPieceWeight);
        if (flags & BlackOutsidePasser)
            outside -= passerScale(whitePieceWeight);
        else if (flags & BlackOutsidePassersBothWings)
            outside -= 2 * passerScale(whitePieceWeight);
        positional += outside;
        terms.outsidePassers = outside;
    }

    // 9. Centre and castling.
    if (evalRoot.gamePhase != PhaseEndgame) {
        const int centre = centreAndCastling(ply);
        positional += centre;
        terms.centreCastling = centre;
    }

    // 10. King safety, only with enough attacking material on both sides.
    if (whitePieceWeight < KingSafetyMinWeight || blackPieceWeight < KingSafetyMinWeight) {
        evalScratch.whiteKingDanger = evalScratch.blackKingDanger = 0;
    } else {
        const int danger = kingDanger();
        const int zone = kingZoneTerm();
        positional += KingDangerWeight * danger + zone;
        terms.kingDanger = danger;
        terms.kingZone = zone;
    }
    terms.whiteKingDanger = evalScratch.whiteKingDanger;
    terms.blackKingDanger = evalScratch.blackKingDanger;

    // 11. Endgame path: lighter piece terms, draw bounds, no tempo.
    if (evalRoot.gamePhase == PhaseEndgame) {
        const int pieces = evaluateEndgame();
        positional += pieces;
        terms.endgamePieces = pieces;
        if constexpr (Remembering) remember(*memo, key, positional);
        return endgameScore(terms, side, balance, positional, lazyMargin);
    }
    if constexpr (Remembering) remember(*memo, key, positional);

    // 12. Second lazy exit before the piece loops.
    {
        int s;
        if (outsideBeforePieces(side, balance, positional, alpha, beta, s)) {
            terms.positional = positional;
            return exitWith(terms, ExitLazyPositional, s);
        }
    }

    // 13. Pieces, then the bishops as a pair.
    int pieces = pieceTermsOf<White>(ply, Traced ? terms.pieces[White] : nullptr);
    pieces -= pieceTermsOf<Black>(ply, Traced ? terms.pieces[Black] : nullptr);
    {
        const int pair = bishopPairTerm(BadBishopPerPawn);
        pieces += pair;
        terms.bishopPair = pair;
    }
    if constexpr (Remembering) {
        if (memo->key != 0 && fitsEntry(pieces)) memo->pieces = int16_t(pieces);
    }
    positional += pieces;

    // 14. Tempo.
    const int tempo = side == White ? TempoBonus : -TempoBonus;
    positional += tempo;
    terms.tempo = tempo;

    // 15. Final score.
    return finishScore(terms, side, balance + positional, positional, lazyMargin, ExitFull);
}

}  // namespace

int evaluate(int side, int alpha, int beta, int ply, int& lazyMargin) {
    EvalTerms unread;
    return evaluateWith<false, false>(side, alpha, beta, ply, lazyMargin, unread);
}

int evaluateInSearch(int side, int alpha, int beta, int ply, int& lazyMargin) {
    EvalTerms unread;
    return evaluateWith<false, true>(side, alpha, beta, ply, lazyMargin, unread);
}

void forgetEvaluations() { ++rememberedGeneration; }

int traceEvaluation(int side, int alpha, int beta, int ply, EvalTrace& trace, int lazyMargin) {
    trace = EvalTrace{};
    int score = evaluateWith<true, false>(side, alpha, beta, ply, lazyMargin, trace);
    trace.pawns = pawnInfo;
    return score;
}
