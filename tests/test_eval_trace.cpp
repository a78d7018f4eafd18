// Real positions taken apart term by term; every expected value was counted by hand from the
// rules of the evaluation.
#include <gtest/gtest.h>

#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "eval/trace.h"
#include "position/board.h"
#include "support/eval_setup.h"
#include "support/fixtures.h"

namespace {

EvalTrace traced(const char* fen) {
    setUpEvaluation(fen);
    EvalTrace t;
    traceEvaluation(game.sideToMove, -30001, 30001, 0, t);
    return t;
}

TEST(EvalTrace, StartPosition) {
    EvalTrace t = traced("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    EXPECT_EQ(evalRoot.gamePhase, PhaseOpening);
    EXPECT_EQ(t.exit, ExitFull);
    EXPECT_EQ(t.material, 0);
    EXPECT_EQ(t.pawnStructure, 0);  // 11 a side: row values 4 and seven duos
    EXPECT_EQ(t.centreCastling, 0);
    EXPECT_EQ(t.whiteKingDanger, 3);  // table value of e1, full shelter
    EXPECT_EQ(t.blackKingDanger, 3);
    EXPECT_EQ(t.kingDanger, 0);
    EXPECT_EQ(t.kingZone, 0);  // shelter 7 each side, no attackers
    for (int c = White; c <= Black; ++c) {
        // Knights at home: -4 - 10 and tropism -10 each.
        EXPECT_EQ(t.pieces[c][Knight], -48);
        // c1: -10 + 3 x 2 - 2 - 10; f1: -10 + 3 x 2 - 4 - 10.
        EXPECT_EQ(t.pieces[c][Bishop], -34);
        EXPECT_EQ(t.pieces[c][Rook], -6);
        EXPECT_EQ(t.pieces[c][Queen], -5);  // -3 and 2 x (7 - 7 - 1)
        EXPECT_EQ(t.pieces[c][King], 0);
    }
    EXPECT_EQ(t.bishopPair, 0);
    EXPECT_EQ(t.tempo, 5);
    EXPECT_EQ(t.positional, 5);
    EXPECT_EQ(t.score, 5);
}

TEST(EvalTrace, BratkoKopecOne) {
    // White: Kc1 Qe3 Bc4 Bf2 Rf7, a2 b2 c2. Black: Kb8 Qd6 Rd8 Bd7, a7 b7 e5 g6 h6. Black to move.
    EvalTrace t = traced("1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - -");
    EXPECT_EQ(evalRoot.gamePhase, PhaseOpening);
    EXPECT_EQ(t.exit, ExitFull);
    EXPECT_EQ(t.material, 100);
    EXPECT_EQ(t.minorAdjustment, 100);  // two minors against one, majors level
    // White 1 + 4 + 6; Black 1 + 3 + 15 + 8 + 3; Black's isolated e-pawn +7.
    EXPECT_EQ(t.pawnStructure, 11 - 30 + 7);
    EXPECT_EQ(t.pawns.blackPassedFiles, 0x0B);  // e, g, h
    EXPECT_EQ(t.pawns.blackWeakFiles, 0x08);
    // e5 32; g6 and h6 16 each (support on rank 3 is worth 0).
    EXPECT_EQ(t.passedPawns, -64);
    EXPECT_EQ(t.pawns.outsidePasserFlags, 4);  // h-pawn far from White's a-c pawns
    EXPECT_EQ(t.outsidePassers, -12);          // PasserScale[21]
    EXPECT_EQ(t.centreCastling, 0);            // no castling rights
    EXPECT_EQ(t.whiteKingDanger, 1 + 4);       // c1, open c-file for Black's shelter count
    EXPECT_EQ(t.blackKingDanger, 0 + 6);
    EXPECT_EQ(t.kingDanger, (18 * 6 - 21 * 5) >> 4);
    // White: Qd6 hits d1 (undefended) and d2: A 3, shelter 5. Black: Qe3 hits a7: A 2, shelter 5.
    EXPECT_EQ(t.kingZone, 2 * (2 - 3) + 1 * 1 - 2 * 2);
    EXPECT_EQ(t.pieces[White][Bishop], (7 + 30 + 2 - 1) + (5 + 15 + 4 - 9));
    EXPECT_EQ(t.pieces[Black][Bishop], 5 + 27 - 2 - 9);
    EXPECT_EQ(t.pieces[White][Rook], 23 + 16 + 9);  // seventh-rank table, open file, tropism
    EXPECT_EQ(t.pieces[Black][Rook], 5 + 16 + 0);
    EXPECT_EQ(t.pieces[White][Queen], 3 - 2);
    EXPECT_EQ(t.pieces[Black][Queen], 3 + 2);
    EXPECT_EQ(t.bishopPair, 20 + 2 * 2);  // White's pair; Black's light bishop with b7, g6
    EXPECT_EQ(t.tempo, -5);
    EXPECT_EQ(t.positional, -19);
    EXPECT_EQ(t.score, -(200 - 19));
}

TEST(EvalTrace, PawnEnding) {
    // Pawn endgame 2: White Kh2, e3 g6 h7; Black Kg7, b7 d5 f6.
    EvalTrace t = traced("8/1p4kP/5pP1/3p4/8/4P3/7K/8 w - -");
    EXPECT_EQ(evalRoot.gamePhase, PhaseEndgame);
    EXPECT_EQ(t.exit, ExitEndgame);
    EXPECT_EQ(t.material, 0);
    // White 12 + 25 + 25; Black 3 + 15 + 9; isolated 1 against 3: +21.
    EXPECT_EQ(t.pawnStructure, 62 - 27 + 21);
    EXPECT_EQ(t.pawns.whitePassedFiles, 0x03);
    EXPECT_EQ(t.pawns.blackPassedFiles, 0x40);
    EXPECT_EQ(t.pawns.whiteWeakFiles, 0x08);
    EXPECT_EQ(t.pawns.blackWeakFiles, 0x54);
    EXPECT_EQ(t.pawns.whiteQueensideShelter, 16 + 14 + 10);
    EXPECT_EQ(t.pawns.whiteKingsideShelter, 6 + 17 + 14);
    // g6: 128 - 48 (king in front) + 20 + 20; h7: 160 + 30 + 20; b7: 8.
    EXPECT_EQ(t.passedPawns, 120 + 210 - 8);
    EXPECT_EQ(t.outsidePassers, 0);  // both sides have one
    EXPECT_EQ(t.kingDanger, 0);
    // Kings: h2 -10; g7 -10 with +3 for blocking the g-pawn.
    EXPECT_EQ(t.endgamePieces, -10 - (-10 + 3));
    EXPECT_EQ(t.positional, 375);
    EXPECT_EQ(t.score, 375);
}

}  // namespace
