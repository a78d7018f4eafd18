// A term-by-term account of one evaluation, for debugging and for the tests; the engine's own
// calls to evaluate never fill one.
#pragma once

#include <cstdio>

#include "eval/evaluate.h"
#include "eval/pawn_hash.h"

enum EvalExit : int {
    ExitFull = 0,           // all terms, tempo included
    ExitInsufficient = 1,   // no pawns and no mating material
    ExitLazyMaterial = 2,   // first lazy exit, on material
    ExitEndgame = 3,        // endgame path
    ExitLazyPositional = 4  // second lazy exit, before the piece terms
};

// The terms one evaluation scored and where it left; small, so that where nothing reads it the
// compiler drops its stores.
struct EvalTerms {
    EvalExit exit;
    int material;         // whiteMaterial - blackMaterial
    int minorAdjustment;  // +-100 for the side with more minor pieces
    bool whiteCannotWin, blackCannotWin, sameColouredBishops;
    int pawnStructure;   // static pawn score
    bool pawnFromCache;  // one-entry cache hit
    int passedPawns;
    int outsidePassers;
    int centreCastling;
    int kingDanger;  // the kingDanger() result; twice this is added
    int kingZone;
    int endgamePieces;
    // Bonus of each colour by piece type (2 knight .. 6 king), before the colour's sign.
    int pieces[2][7];
    int bishopPair;  // bishop pair and bad bishop, White's view
    int tempo;
    int positional;  // P, White's view
    int score;       // the returned value, side to move's view
    int whiteKingDanger, blackKingDanger;
};

struct EvalTrace : EvalTerms {
    PawnInfo pawns;
};

// Runs the same evaluation as evaluate() and records every term.
// lazyMargin is the search's margin of the first lazy exit, the start's by default.
int traceEvaluation(int side, int alpha, int beta, int ply, EvalTrace& trace,
                    int lazyMargin = StartLazyMargin);
void printEvaluationTrace(const EvalTrace& trace, std::FILE* out);
