// Evaluation frame, pawn structure and piece terms on hand-built positions.
#include <gtest/gtest.h>

#include <random>

#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "eval/pawn_structure.h"
#include "eval/pieces.h"
#include "eval/trace.h"
#include "position/attacks.h"
#include "position/board.h"
#include "support/eval_setup.h"
#include "support/fixtures.h"

namespace {

constexpr int Wide = 30001;

int whiteView(int side) {
    int s = evaluateAtStart(side, -Wide, Wide, 0);
    return side == White ? s : -s;
}

TEST(EvalFrame, InsufficientMaterialIsZeroBeforeAnythingElse) {
    for (const char* fen : {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/1N2K3 w - -",
                            "4kb2/8/8/8/8/8/8/4K3 b - -", "4k3/8/8/8/8/8/8/4KB2 b - -"}) {
        SCOPED_TRACE(fen);
        setUpEvaluation(fen);
        // A window the material bound would answer, and pawn information that the
        // pawn step would clear: neither is touched.
        pawnInfo.whitePassedFiles = 0x42;
        int margin = StartLazyMargin;
        EXPECT_EQ(evaluate(White, 500, 600, 0, margin), 0);
        EXPECT_EQ(evaluate(Black, -600, -500, 0, margin), 0);
        EXPECT_EQ(pawnInfo.whitePassedFiles, 0x42);
        EXPECT_EQ(margin, StartLazyMargin);
    }
    // Two knights, or a knight each, are not caught by the rule.
    setUpEvaluation("4k3/8/8/8/8/8/8/1N2KN2 w - -");
    EXPECT_NE(evaluateAtStart(White, -Wide, Wide, 0), 0);
    setUpEvaluation("4kn2/8/8/8/8/8/8/1N2K3 w - -");
    EXPECT_EQ(isInsufficientMaterial(), 0);
}

TEST(EvalFrame, LoneMinorPieceCannotWinAgainstPawns) {
    struct Case {
        const char* fen;
        bool zero;
    };
    const Case cases[] = {
        {"8/8/8/4k3/8/8/4p3/4K1N1 w - -", true},  // K+N v K+P: White ahead on material
        {"8/8/8/4k3/8/8/4p3/4K1N1 b - -", true},
        {"4k1n1/4P3/8/8/8/8/8/4K3 w - -", true},     // K+P v K+N: Black ahead
        {"8/8/8/4k3/8/8/4P3/4K1N1 w - -", false},    // K+N+P v K: White may win
        {"8/8/8/4k3/8/pp6/pp6/4K1N1 w - -", false},  // White behind: no bound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setUpEvaluation(c.fen);
        ASSERT_EQ(evalRoot.gamePhase, PhaseEndgame);
        int score = evaluateAtStart(game.sideToMove, -Wide, Wide, 0);
        if (c.zero)
            EXPECT_EQ(score, 0);
        else
            EXPECT_NE(score, 0);
    }
}

TEST(EvalFrame, BishopsOfOneColourHalveTheScore) {
    struct Case {
        const char* fen;
        bool halved;
    };
    const Case cases[] = {
        {"4k3/2b2p2/8/8/8/8/3P1B2/4K3 w - -", true},    // f2 and c7: both dark
        {"4k3/3b1p2/8/8/8/8/3P1B2/4K3 w - -", false},   // f2 dark, d7 light
        {"4k3/2b2p2/8/8/8/8/1PPP1B2/4K3 b - -", true},  // White ahead, Black to move
        {"4k3/1ppb1p2/8/8/8/8/5B2/4K3 w - -", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setUpEvaluation(c.fen);
        EvalTrace t;
        int score = traceEvaluation(game.sideToMove, -Wide, Wide, 0, t);
        ASSERT_EQ(t.exit, ExitEndgame);
        EXPECT_EQ(t.sameColouredBishops, c.halved);
        int whole = t.material + t.minorAdjustment + t.positional;
        int expected = c.halved ? whole >> 1 : whole;  // rounds towards minus infinity
        EXPECT_EQ(score, game.sideToMove == White ? expected : -expected);
    }
}

TEST(EvalFrame, FirstLazyMarginFollowsThePositionalPart) {
    // A pawn ending whose positional part is 375 (hand-checked in the trace test).
    const char* fen = "8/1p4kP/5pP1/3p4/8/4P3/7K/8 w - -";
    setUpEvaluation(fen);
    int margin = StartLazyMargin;
    EXPECT_EQ(evaluate(White, 250, 300, 0, margin), 200);  // material 0, margin 200: lazy bound
    EXPECT_EQ(margin, 200);
    EXPECT_EQ(evaluate(White, -Wide, Wide, 0, margin), 375);
    EXPECT_EQ(margin, 375);
    EXPECT_EQ(evaluate(White, 250, 300, 0, margin), 375);  // the wider margin no longer exits
    // It never shrinks within a search.
    margin = 1000;
    evaluate(White, -Wide, Wide, 0, margin);
    EXPECT_EQ(margin, 1000);
}

TEST(EvalFrame, TempoSeparatesTheTwoSidesToMoveByTen) {
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                            "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - -",
                            "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - -",
                            "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - -"}) {
        SCOPED_TRACE(fen);
        setUpEvaluation(fen, 40);
        ASSERT_NE(evalRoot.gamePhase, PhaseEndgame);
        EXPECT_EQ(whiteView(White) - whiteView(Black), 10);
    }
}

TEST(EvalFrame, PhaseBoundaries) {
    struct Case {
        const char* fen;
        int plies;
        GamePhase phase;
    };
    // rootSide is the side not to move in a position read from a line.
    const Case cases[] = {
        {"3qk2r/8/8/8/8/8/8/3QK2R w - -", 0, PhaseOpening},    // 15 and 15
        {"rnb1kb2/8/8/8/8/8/8/3QK2R w - -", 0, PhaseEndgame},  // Black 14
        {"3qk2r/8/8/8/8/8/8/2BNK2B w - -", 60, PhaseEndgame},  // White 9
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 19, PhaseOpening},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 20, PhaseOpening},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -", 20, PhaseMiddlegame},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b kq -", 20, PhaseMiddlegame},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 39, PhaseOpening},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 40, PhaseMiddlegame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " plies " + std::to_string(c.plies));
        setUpEvaluation(c.fen, c.plies);
        EXPECT_EQ(evalRoot.gamePhase, c.phase);
    }
}

TEST(EvalFrame, PhaseChangeEmptiesThePawnHash) {
    setUpEvaluation("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    evaluatePawnStructure();
    ASSERT_EQ(pawnHashSlot(pos.pawnKey)->key, pos.pawnKey);
    EXPECT_EQ(decidePhase(PhaseOpening), PhaseOpening);
    EXPECT_EQ(pawnHashSlot(pos.pawnKey)->key, pos.pawnKey);
    EXPECT_EQ(decidePhase(PhaseEndgame), PhaseOpening);
    EXPECT_EQ(pawnHashSlot(pos.pawnKey)->key, 0u);
}

TEST(EvalFrame, PawnlessPositionForgetsTheLastPawnScore) {
    // After the pawns are gone the one-entry cache must not answer for the old pawn key.
    setUpEvaluation("4k3/4p3/8/8/8/8/4P3/R3K3 w - -");
    evaluateAtStart(White, -Wide, Wide, 0);
    ASSERT_TRUE(pawnState.lastKeyValid);
    setUpEvaluation("4k3/8/8/8/8/8/8/R3K3 w - -");
    evaluateAtStart(White, -Wide, Wide, 0);
    EXPECT_FALSE(pawnState.lastKeyValid);
    EXPECT_EQ(pawnInfo.whitePawnFiles | pawnInfo.blackPawnFiles, 0);
}

TEST(PawnStructure, StaticScoreAndFileSets) {
    struct Case {
        const char* fen;
        int score;
        FileSet whiteWeak, blackWeak, whitePassed, blackPassed;
    };
    const Case cases[] = {
        // Doubled d-pawns, each -3: c2 6+1 (duo), d2 -7-3, d3 12-3.
        {"4k3/8/8/8/8/3P4/2PP4/4K3 w - -", 7 - 10 + 9, 0, 0, 0x30, 0},
        // e4/f4 pair: the e-pawn gets the rank-4 duo bonus 3, the f-pawn nothing.
        {"4k3/8/8/8/4PP2/8/8/4K3 w - -", 15 + 3 + 12, 0, 0, 0x0C, 0},
        // Backward d3 (c5 guards d4), no black pawn on its file: -10; c5 isolated: +7.
        {"4k3/8/8/2p5/4P3/3P4/8/4K3 w - -", (12 - 10 + 15) - 12 + 7, 0x10, 0x20, 0x08, 0},
        // Same with a black pawn on d6: d3 weak but not penalised; d6 is backward too.
        {"4k3/8/3p4/2p5/4P3/3P4/8/4K3 w - -", (12 + 15) - (12 + 12), 0x10, 0x10, 0, 0},
        // Two isolated white pawns against none: -21.
        {"4k3/5pp1/8/8/8/8/P1P5/4K3 w - -", (0 + 6) - (7 + 3) - 21, 0xA0, 0, 0xA0, 0x06},
        // The reverse: +21.
        {"4k3/p1p5/8/8/8/8/5PP1/4K3 w - -", (7 + 3) - (0 + 6) + 21, 0, 0xA0, 0x06, 0xA0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setUpEvaluation(c.fen);
        EXPECT_EQ(evaluatePawnStructure(), c.score);
        EXPECT_EQ(pawnInfo.whiteWeakFiles, c.whiteWeak);
        EXPECT_EQ(pawnInfo.blackWeakFiles, c.blackWeak);
        EXPECT_EQ(pawnInfo.whitePassedFiles, c.whitePassed);
        EXPECT_EQ(pawnInfo.blackPassedFiles, c.blackPassed);
        // The second call is answered by the table with the same information.
        PawnInfo first = pawnInfo;
        EXPECT_EQ(evaluatePawnStructure(), c.score);
        EXPECT_EQ(pawnInfo.whiteWeakFiles, first.whiteWeakFiles);
        EXPECT_EQ(pawnInfo.whiteKingsideShelter, first.whiteKingsideShelter);
    }
}

TEST(PawnStructure, Shelter) {
    // White: f2, g3, h-file empty with a black pawn on it; a, b, c bare, no black pawns.
    setUpEvaluation("4k3/7p/8/8/8/6P1/5P2/4K3 w - -");
    evaluatePawnStructure();
    EXPECT_EQ(pawnInfo.whiteKingsideShelter, 0 + 4 + 5 + 6 + 10);  // f2 (+4 open for Black), g3 (+6), h none
    EXPECT_EQ(pawnInfo.whiteQueensideShelter, (10 + 6) + (14 + 6) + (6 + 4));
    // Black: h7 on its second rank; f and g without black pawns but with white ones.
    EXPECT_EQ(pawnInfo.blackKingsideShelter, 6 + 14 + 0 + 6);
}

TEST(PassedPawns, Scores) {
    struct Case {
        const char* fen;
        int passed;
    };
    const Case cases[] = {
        // e7 with d6 beside it and the king on f7: 160 + 100 + 30 + 20.
        {"7k/2p1PK2/3P4/8/8/8/8/8 w - -", 310},
        // Doubled passers: White scores its rearmost (c3: 16), Black its most advanced (c3: 128).
        {"4k3/8/8/2P5/8/2P5/8/4K3 w - -", 16},
        {"4k3/8/8/2p5/8/2p5/8/4K3 w - -", -128},
        // Blocked by an enemy piece (full) or an own piece (half): d5, rank index 4.
        {"4k3/8/3n4/3P4/8/8/8/4K3 w - -", 64 - 32},
        {"7k/8/3N4/3P4/8/8/8/4K3 w - -", 64 - 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setUpEvaluation(c.fen);
        evaluatePawnStructure();
        EXPECT_EQ(evaluatePassedPawns(), c.passed);
    }
}

TEST(PassedPawns, OutsidePasserFlags) {
    struct Case {
        const char* fen;
        int flags;
    };
    const Case cases[] = {
        {"4k3/8/8/P7/8/8/8/4K3 w - -", 0},   // a lone pawn is not an outside passer
        {"4k3/8/8/P7/8/8/7P/4K3 w - -", 1},  // a-pawn outside, one more white pawn
        {"4k3/8/8/P7/8/5ppp/5PPP/4K3 w - -", 1},
        {"4k3/5ppp/5PPP/8/p7/8/8/4K3 w - -", 4},   // the same for Black
        {"4k3/p7/8/8/8/8/7P/4K3 w - -", 0},        // both sides have one: no flag
        {"4k3/8/8/P7/1p6/8/1P6/4K3 w - -", 0},     // black pawn on b: not outside
        {"4k3/8/8/P6P/8/3pp3/3PP3/4K3 w - -", 2},  // passers on both wings
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setUpEvaluation(c.fen);
        evaluatePawnStructure();
        evaluatePassedPawns();
        EXPECT_EQ(pawnInfo.outsidePasserFlags, c.flags);
    }
}

// Evaluates once so that the pawn information of the position is current.
void prepareWithPawns(const char* fen) {
    setUpEvaluation(fen);
    evaluateAtStart(game.sideToMove, -Wide, Wide, 0);
}

TEST(PieceTerms, Rooks) {
    struct Case {
        const char* fen;
        int square;
        int value;
    };
    const Case cases[] = {
        // Rooks on the seventh, two of them: open file 16 + 23 + tropism to e8.
        {"4k3/R6R/8/8/8/8/8/6K1 w - -", A7, 16 + 23 + 9},
        {"4k3/R6R/8/8/8/8/8/6K1 w - -", H7, 16 + 23 + 14},
        {"4k3/R7/8/8/8/8/8/6K1 w - -", A7, 16 + 9},
        // Doubled on an open file: 21 each (piece-square 5 on the d-file).
        {"4k3/8/8/8/8/8/3R4/3RK3 w - -", D1, 5 + 21 + 0},
        {"4k3/8/8/8/8/8/3R4/3RK3 w - -", D2, 5 + 21 + 1},
        // e-file: piece-square 5, enemy weak file 4, half-open 8, on the king's file with no
        // own pawn between 5, behind the enemy passer in the endgame 12.
        {"4k3/4p3/8/8/8/8/8/4R1K1 w - -", E1, 5 + 4 + 8 + 5 + 12 + 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        prepareWithPawns(c.fen);
        EXPECT_EQ(evaluateRook(c.square, White), c.value);
    }
}

TEST(PieceTerms, KnightOutpostNearTheKing) {
    // e5 knight, d4 pawn, no black pawn: piece-square 16, tropism by distance, outpost.
    prepareWithPawns("6k1/8/8/4N3/3P4/8/8/4K3 w - -");
    EXPECT_EQ(outpostTable[White][E5], 1);
    EXPECT_EQ(evaluateKnight(E5, White), 16 + KnightTropism[3] + 18);
    prepareWithPawns("8/8/5k2/4N3/3P4/8/8/4K3 w - -");
    EXPECT_EQ(outpostTable[White][E5], 3);
    EXPECT_EQ(evaluateKnight(E5, White), 16 + KnightTropism[1] + 36);
    // A black pawn that can still reach the outpost's flank removes the bonus.
    prepareWithPawns("6k1/8/5p2/4N3/3P4/8/8/4K3 w - -");
    EXPECT_EQ(evaluateKnight(E5, White), 16 + KnightTropism[3]);
}

TEST(PieceTerms, UncastledKingBesideItsRook) {
    setUpEvaluation("4k3/8/8/8/8/8/8/6KR w - -");
    EXPECT_EQ(evaluateKing(G1, White, 0), -40);
    plyState[0].whiteCastling = Castled;
    EXPECT_EQ(evaluateKing(G1, White, 0), 0);
    setUpEvaluation("6kr/8/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(evaluateKing(G8, Black, 0), -40);
    setUpEvaluation("4k3/8/8/8/8/8/8/4K2R w - -");
    EXPECT_EQ(evaluateKing(E1, White, 0), 0);
}

TEST(PieceTerms, CentreAndCastling) {
    // d4 with c2 and a knight on c3, e4 empty: +5; e2 with e3 occupied: +5 more. Black the same
    // from its side. The castling rule stays quiet while the rights are kept.
    struct Case {
        const char* fen;
        int value;
    };
    const Case cases[] = {
        {"4k3/8/8/8/3P4/2N5/2P5/4K2R w K -", 5},
        {"4k3/8/8/8/3P4/2N1n3/2P1P3/4K2R w K -", 10},
        {"4k2r/2p1p3/2n1N3/3p4/8/8/8/4K3 b k -", -10},
        {"4k3/8/8/8/3P4/2N1n3/2P1P3/4K2R w - -", 0},  // no castling byte at the root: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setUpEvaluation(c.fen);
        EXPECT_EQ(centreAndCastling(0), c.value);
    }
    // Kingside files f-h bare with black pawns on them: shelter 6 + 14 + 10 = 30 against 0 on
    // the queenside. Castled with the king on e-h: -25; rights lost without castling: -40.
    setUpEvaluation("r3k2r/pppppppp/8/8/8/8/PPPPP3/R3K2R w KQkq -");
    evaluatePawnStructure();
    ASSERT_EQ(pawnInfo.whiteKingsideShelter, 30);
    ASSERT_EQ(pawnInfo.whiteQueensideShelter, 0);
    plyState[1] = plyState[0];
    plyState[1].whiteCastling = Castled;
    plyState[1].blackCastling = 0;
    EXPECT_EQ(centreAndCastling(1), -25 + 40);
    plyState[1].whiteCastling = CastleKingSide;
    EXPECT_EQ(centreAndCastling(1), 40);
}

TEST(PieceTerms, LongDiagonalBishopBlockedOnlyByPawns) {
    prepareWithPawns("8/6k1/8/8/3n4/8/1B6/4K3 w - -");
    int throughKnight = evaluateBishop(B2, White);
    prepareWithPawns("8/6k1/8/8/3p4/8/1B6/4K3 w - -");
    int throughPawn = evaluateBishop(B2, White);
    EXPECT_EQ(throughKnight - throughPawn, 3);
    // Hand count with the knight: piece-square 5, mobility 5 (a1, c1, a3, c3, d4), diagonal
    // distance 0, king distance 5.
    EXPECT_EQ(throughKnight, 5 + 15 + 8 + BishopTropism[5] + 3);
}

// The king-zone term counted square by square as its rule reads, from the attackers of each
// square around each king, against the evaluation's piece-by-piece count.
int shelterByRule(int colour, int k) {
    const int up = colour == White ? 8 : -8;
    const int rank = colour == White ? rankOf(k) : 7 - rankOf(k);
    if (rank >= 6) return 0;
    auto pawnOn = [&](int s) { return pos.board[s] == (colour == White ? Pawn : -Pawn); };
    auto bishopOn = [&](int s) { return pos.board[s] == (colour == White ? Bishop : -Bishop); };
    int n = 0;
    bool cover = false;
    if (fileOf(k) != 0) {
        n += pawnOn(k + up - 1) + pawnOn(k - 1) + bishopOn(k - 1);
        cover = cover || pawnOn(k + up - 1);
    }
    if (fileOf(k) != 7) {
        n += pawnOn(k + up + 1) + pawnOn(k + 1) + bishopOn(k + 1);
        cover = cover || pawnOn(k + up + 1);
    }
    n += 2 * pawnOn(k + up) + bishopOn(k + up);
    if (cover || pawnOn(k + up) || bishopOn(k + up)) n += 2 + pawnOn(k + 2 * up);
    return n;
}

int attackCountByRule(int colour) {
    const int k = kingSquareOf(colour);
    const Bitboard own = colour == White ? pos.whitePieces : pos.blackPieces;
    const Bitboard enemy = colour == White ? pos.blackPieces : pos.whitePieces;
    const Bitboard enemyQueens = colour == White ? pos.blackQueens : pos.whiteQueens;
    const Bitboard ownKing = bitOf(k);
    int a = 0;
    for (int z = 0; z < 64; ++z) {
        if (!(kingAttacks[k] & bitOf(z))) continue;
        const Bitboard attackers = attackersOf(z);
        const int n = popCount(attackers & enemy);
        if (n == 0) continue;
        a += n;
        if (!(attackers & own & ~ownKing)) a += 1;
        if (n > 1 && (attackers & enemyQueens)) a += 2;
    }
    return a;
}

TEST(PieceTerms, KingZoneCountsAsItsRuleOnRandomPositions) {
    std::mt19937 rng(1234);
    const int8_t men[] = {Pawn, Pawn, Pawn, Pawn, Knight, Bishop, Bishop, Rook, Queen};
    for (int trial = 0; trial < 3000; ++trial) {
        int8_t board[64] = {};
        const int wk = int(rng() % 64);
        int bk;
        do bk = int(rng() % 64);
        while (chebyshevDistance(wk, bk) < 2);
        board[wk] = King;
        board[bk] = -King;
        const int count = 4 + int(rng() % 20);
        for (int i = 0; i < count; ++i) {
            const int s = int(rng() % 64);
            if (board[s] == 0) board[s] = int8_t(men[rng() % 9] * (rng() % 2 ? 1 : -1));
        }
        for (int s = 0; s < 64; ++s) pos.board[s] = board[s];
        rebuildPosition();
        const int aw = attackCountByRule(White), ab = attackCountByRule(Black);
        const int dw = aw - shelterByRule(White, wk) / 3, db = ab - shelterByRule(Black, bk) / 3;
        ASSERT_EQ(kingZoneTerm(), 2 * (ab - aw) + db * db - dw * dw) << "trial " << trial;
    }
}

}  // namespace
