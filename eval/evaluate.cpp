// The evaluation frame: material, lazy exits, the order of the terms and the final score.
#include "eval/evaluate.h"

#include "eval/pawn_hash.h"
#include "eval/pawn_structure.h"
#include "eval/pieces.h"
#include "eval/trace.h"
#include "position/tables.h"

EvalRoot evalRoot;
EvalScratch evalScratch;

int isInsufficientMaterial() {
    return (whitePieceWeight == 0 && (blackPieceWeight == 0 || blackPieceWeight == 3)) ||
           (whitePieceWeight == 3 && blackPieceWeight == 0);
}

namespace {

inline int passerScale(int weight) { return PasserScale[weight < 0 ? 0 : weight > 127 ? 127 : weight]; }

inline int absolute(int x) { return x < 0 ? -x : x; }

// An exit of the evaluation: the returned score and where it was left, in the terms record.
inline int exitWith(EvalTrace& terms, EvalExit exit, int score) {
    terms.exit = exit;
    terms.score = score;
    return score;
}

// The score for the side to move, from White's score; the first lazy margin follows the
// largest positional part seen.
inline int finishScore(EvalTrace& terms, int side, int score, int positional, int& lazyMargin,
                       EvalExit exit) {
    if (absolute(positional) >= lazyMargin) lazyMargin = absolute(positional);
    terms.positional = positional;
    return exitWith(terms, exit, side == White ? score : -score);
}

// The steps of an evaluation, numbered as in the comments below:
//   1-2. material, and the dead draws first;    3. extra minor pieces against equal heavy ones;
//   4. endings one side cannot win, bishops of one colour;    5. the lazy exit on material;
//   6-7. pawn structure and passed pawns;    8. outside passed pawns;    9. centre and castling;
//   10. king safety;    11. the endgame's path (it ends there);    12. the lazy exit on the
//   positional part so far;    13. the pieces and the bishop pair;    14. tempo;    15. the score.
// Each term scored is also kept in terms. The engine's own evaluation passes a record that
// nothing reads, so the compiler drops those stores; the trace passes its own. Traced only
// asks the piece loops for their totals by type.
template <bool Traced>
[[gnu::always_inline]] inline int evaluateWith(int side, int alpha, int beta, int ply, int& lazyMargin,
                                               EvalTrace& terms) {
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
        int score;
        if ((evalScratch.whiteCannotWin && balance > 0) || (evalScratch.blackCannotWin && balance < 0))
            score = 0;
        else
            score = balance + positional;
        if (evalScratch.sameColouredBishops) score >>= 1;
        return finishScore(terms, side, score, positional, lazyMargin, ExitEndgame);
    }

    // 12. Second lazy exit before the piece loops.
    {
        const int t = balance + positional;
        const int s = side == White ? t : -t;
        if (s + PositionalLazyMargin < alpha || s - PositionalLazyMargin > beta) {
            terms.positional = positional;
            return exitWith(terms, ExitLazyPositional, s);
        }
    }

    // 13. Pieces, then the bishops as a pair.
    positional += pieceTermsOf<White>(ply, Traced ? terms.pieces[White] : nullptr);
    positional -= pieceTermsOf<Black>(ply, Traced ? terms.pieces[Black] : nullptr);
    {
        const int pair = bishopPairTerm(BadBishopPerPawn);
        positional += pair;
        terms.bishopPair = pair;
    }

    // 14. Tempo.
    const int tempo = side == White ? TempoBonus : -TempoBonus;
    positional += tempo;
    terms.tempo = tempo;

    // 15. Final score.
    return finishScore(terms, side, balance + positional, positional, lazyMargin, ExitFull);
}

}  // namespace

int evaluate(int side, int alpha, int beta, int ply, int& lazyMargin) {
    EvalTrace unread;
    return evaluateWith<false>(side, alpha, beta, ply, lazyMargin, unread);
}

int traceEvaluation(int side, int alpha, int beta, int ply, EvalTrace& trace, int lazyMargin) {
    trace = EvalTrace{};
    int score = evaluateWith<true>(side, alpha, beta, ply, lazyMargin, trace);
    trace.pawns = pawnInfo;
    return score;
}
