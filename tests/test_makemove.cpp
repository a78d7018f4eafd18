// makeMove / unmakeMove: the incremental fields against a rebuild from the board over whole
// move trees, exact restoration by unmake, and the castling, en-passant and promotion rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "position/attacks.h"
#include "position/board.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "support/fixtures.h"
#include "support/move_lists.h"

namespace {

// Everything make/unmake may touch, kept by value.
struct Snapshot {
    Position position;
    int whiteMaterial, blackMaterial, whitePawnCount, blackPawnCount, whitePieceWeight, blackPieceWeight;
    int historyPly;
    // Only the entry of the ply the move starts from, which make must leave as unmake needs it;
    // what make writes for ply + 1 is checked separately.
    PlyState state;

    static Snapshot take(int ply) {
        Snapshot s;
        std::memset(&s, 0, sizeof s);  // padding too: snapshots are compared whole
        // memcpy carries the padding bytes of pos as well. Plain assignment need not, and the
        // whole-struct memcmp could then report a difference that no field has.
        std::memcpy(&s.position, &pos, sizeof pos);
        s.whiteMaterial = ::whiteMaterial;
        s.blackMaterial = ::blackMaterial;
        s.whitePawnCount = ::whitePawnCount;
        s.blackPawnCount = ::blackPawnCount;
        s.whitePieceWeight = ::whitePieceWeight;
        s.blackPieceWeight = ::blackPieceWeight;
        s.historyPly = ::historyPly;
        std::memcpy(&s.state, &plyState[ply], sizeof s.state);
        return s;
    }
};

// Compares field by field so that a failure names the field and the move line; the memcmp on whole
// snapshots can only say that something differs.
void expectSamePosition(const Position& a, const Position& b, const std::string& where) {
    EXPECT_EQ(a.whitePieces, b.whitePieces) << where;
    EXPECT_EQ(a.blackPieces, b.blackPieces) << where;
    EXPECT_EQ(a.rooksQueens, b.rooksQueens) << where;
    EXPECT_EQ(a.bishopsQueens, b.bishopsQueens) << where;
    const Bitboard Position::*sets[] = {
        &Position::whitePawns,  &Position::whiteKnights, &Position::whiteBishops, &Position::whiteRooks,
        &Position::whiteQueens, &Position::blackPawns,   &Position::blackKnights, &Position::blackBishops,
        &Position::blackRooks,  &Position::blackQueens};
    // The log shows the two bitboards and the move here, but not which of the ten sets differed,
    // since the printed expression is the same for each.
    for (auto set : sets) EXPECT_EQ(a.*set, b.*set) << where;
    EXPECT_EQ(a.hashKey, b.hashKey) << where;
    EXPECT_EQ(a.pawnKey, b.pawnKey) << where;
    EXPECT_EQ(a.whiteKingSquare, b.whiteKingSquare) << where;
    EXPECT_EQ(a.blackKingSquare, b.blackKingSquare) << where;
    EXPECT_EQ(0, std::memcmp(a.board, b.board, sizeof a.board)) << where;
}

// Counters that rebuildPosition leaves alone, counted from the board.
void expectCountersMatchBoard(const std::string& where) {
    int pawns[2] = {0, 0}, weight[2] = {0, 0};
    for (int s = 0; s < 64; ++s) {
        const int code = pos.board[s];
        if (code == 0) continue;
        const int colour = code > 0 ? White : Black, type = code > 0 ? code : -code;
        if (type == Pawn) ++pawns[colour];
        // Kings are added too, exactly as in setCountersFromBoard, so whatever weight the table
        // gives a king appears on both sides of the comparison.
        weight[colour] += PieceWeight[type];
    }
    EXPECT_EQ(whitePawnCount, pawns[White]) << where;
    EXPECT_EQ(blackPawnCount, pawns[Black]) << where;
    EXPECT_EQ(whitePieceWeight, weight[White]) << where;
    EXPECT_EQ(blackPieceWeight, weight[Black]) << where;
}

// Walks the legal tree; after each make compares with a rebuild, after each unmake with the
// position before. Odd plies make their moves from the Position kept once for the node, as the
// search loops do, even plies with makeMove. Stops at the first broken move to keep the log
// short.
void checkTree(int side, int depth, int ply, const std::string& line) {
    if (depth == 0 || ::testing::Test::HasFailure()) return;
    // The list runs from moveListStart[ply] to moveListStart[ply + 1], and the child node starts
    // its own list at that end, so recursion does not overwrite the moves still to be walked here.
    generateMoves(side, ply);
    const bool kept = ply % 2 == 1;
    // Must come before the first make of the node, while pos is still the node's own position.
    // With depth 4 from ply 0, plies 1 and 3 take this path and plies 0 and 2 use makeMove, so
    // each way of making is tested on top of the other.
    if (kept) keepPositionForMoves(ply);
    for (Move* m = moveListStart[ply]; m < moveListStart[ply + 1]; ++m) {
        const std::string where = line + " " + moveText(*m);
        const Snapshot before = Snapshot::take(ply);
        if (kept)
            makeMoveFromKept(side, ply, *m);
        else
            makeMove(side, ply, *m);

        // Taken before the rebuild, which overwrites pos; the incremental result would otherwise
        // be lost before it could be compared.
        const Snapshot made = Snapshot::take(ply);
        rebuildPosition();
        expectSamePosition(made.position, pos, where + " (make vs rebuild)");
        EXPECT_EQ(made.whiteMaterial, whiteMaterial) << where;
        EXPECT_EQ(made.blackMaterial, blackMaterial) << where;
        // Puts back the position that make produced, so that the deeper plies and unmake work on
        // the incremental fields and not on freshly rebuilt ones.
        std::memcpy(&pos, &made.position, sizeof pos);
        expectCountersMatchBoard(where);
        EXPECT_EQ(historyPly, before.historyPly + 1) << where;
        EXPECT_EQ(keyHistory[historyPly], pos.hashKey) << where;
        // Two ranks are 16 squares apart, and the en-passant square is the midpoint: a2a4 goes
        // from 8 to 24 and gives 16, which is a3. It is expected after every double push, whether
        // or not an enemy pawn could capture there.
        const bool doublePush = movePiece(*m) == Pawn && std::abs(moveTo(*m) - moveFrom(*m)) == 16;
        EXPECT_EQ(plyState[ply + 1].epSquare, doublePush ? (moveFrom(*m) + moveTo(*m)) / 2 : NoSquare)
            << where;

        if (const char* wrong = positionInconsistency()) ADD_FAILURE() << where << ": " << wrong;
        const int king = side == White ? pos.whiteKingSquare : pos.blackKingSquare;
        // The generated moves may leave the mover's own king attacked. Such a move still gets the
        // make and unmake checks but is not searched further. The king square is read after the
        // make because the king itself may have moved.
        if (!isAttacked(king, side ^ 1)) checkTree(side ^ 1, depth - 1, ply + 1, where);

        // Runs even when a check above has failed, as those checks do not return; the failure is
        // acted on only after unmake has been compared too.
        unmakeMove(side, ply, *m);
        const Snapshot after = Snapshot::take(ply);
        EXPECT_EQ(0, std::memcmp(&after, &before, sizeof after)) << where << " (unmake)";
        expectSamePosition(after.position, before.position, where + " (unmake)");
        if (::testing::Test::HasFailure()) return;
    }
}

// Tables of the evaluation's root preparation, set here from the board.
void setCountersFromBoard() {
    // Starts from zero because the counters still hold the values of the previous position, and
    // the loop only adds.
    whitePawnCount = blackPawnCount = whitePieceWeight = blackPieceWeight = 0;
    for (int s = 0; s < 64; ++s) {
        const int code = pos.board[s];
        const int type = code > 0 ? code : -code;
        // Without this skip an empty square would count as black below, because code > 0 is false
        // for it.
        if (code == 0) continue;
        (code > 0 ? whitePawnCount : blackPawnCount) += type == Pawn;
        (code > 0 ? whitePieceWeight : blackPieceWeight) += PieceWeight[type];
    }
}

void setUp(const char* fen) {
    setPositionFromFen(fen);
    setCountersFromBoard();
    resetMoveStack();
}

// Regenerates the ply 0 list and matches by text, so a promotion needs its piece letter, as in
// "g7g8q". A missing move records a failure and returns 0, which the caller must not play.
Move findMove(int side, const std::string& text) {
    generateMoves(side, 0);
    for (Move* m = moveListStart[0]; m < moveListStart[1]; ++m)
        if (moveText(*m) == text) return *m;
    ADD_FAILURE() << "no move " << text;
    return 0;
}

}  // namespace

TEST(MakeMove, IncrementalFieldsMatchRebuildOverWholeTrees) {
    const struct {
        const char* fen;
        int depth;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3},
        {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 3},
        {"8/PPPk4/8/8/8/8/4Kppp/8 b - - 0 1", 3},
        {"rnbqkbnr/pp1p1ppp/8/2pPp3/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 3", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        setUp(c.fen);
        checkTree(game.sideToMove, c.depth, 0, "");
        // Going on would test nothing: checkTree returns at once while a failure is recorded.
        if (HasFailure()) break;
    }
}

TEST(MakeMove, CastlingEnPassantAndPromotionRules) {
    const struct {
        const char* fen;
        const char* move;
        // Values expected after the move. 3 means both wings are still open, and Castled is kept
        // apart from the 0 left by a plain king move such as e1f1. A rook that leaves or is
        // captured costs one wing, so h1h8 leaves both sides with CastleQueenSide only.
        int whiteCastling, blackCastling, epSquare;
        // Differences from before the move. For g7h8r White gains 400, a rook of 500 less the pawn
        // of 100, while Black loses 500; the piece weights change by 5 and -5, since pawns add
        // nothing to them.
        int whiteMaterial, blackMaterial, whitePawns, blackPawns, whiteWeight, blackWeight;  // changes
        const char* board;  // squares to check afterwards: "f1=4 h1=0"
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", Castled, 3, NoSquare, 0, 0, 0, 0, 0, 0,
         "g1=6 f1=4 h1=0 e1=0"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", Castled, 3, NoSquare, 0, 0, 0, 0, 0, 0,
         "c1=6 d1=4 a1=0 e1=0"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", 3, Castled, NoSquare, 0, 0, 0, 0, 0, 0,
         "g8=-6 f8=-4 h8=0"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", 0, 3, NoSquare, 0, 0, 0, 0, 0, 0, "f1=6"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1b1", CastleKingSide, 3, NoSquare, 0, 0, 0, 0, 0, 0,
         "b1=4"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h7", CastleQueenSide, 3, NoSquare, 0, 0, 0, 0, 0, 0,
         "h7=4"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", CastleQueenSide, CastleQueenSide, NoSquare, 0, -500,
         0, 0, 0, -5, "h8=4"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", CastleKingSide, CastleKingSide, NoSquare, -500, 0, 0,
         0, -5, 0, "a1=-4"},
        {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "a2a4", 0, 0, A3, 0, 0, 0, 0, 0, 0, "a4=1"},
        {"4k3/p7/8/8/8/8/8/4K3 b - - 0 1", "a7a5", 0, 0, A6, 0, 0, 0, 0, 0, 0, "a5=-1"},
        {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "a2a3", 0, 0, NoSquare, 0, 0, 0, 0, 0, 0, "a3=1"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0, 0, NoSquare, 0, -100, 0, -1, 0, 0, "d6=1 d5=0 e5=0"},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", 0, 0, NoSquare, -100, 0, -1, 0, 0, 0,
         "d3=-1 d4=0 e4=0"},
        {"4k2r/6P1/8/8/8/8/8/4K3 w - - 0 1", "g7g8q", 0, 0, NoSquare, 800, 0, -1, 0, 10, 0, "g8=5 g7=0"},
        {"4k2r/6P1/8/8/8/8/8/4K3 w - - 0 1", "g7g8n", 0, 0, NoSquare, 200, 0, -1, 0, 3, 0, "g8=2"},
        {"4k2r/6P1/8/8/8/8/8/4K3 w - - 0 1", "g7h8r", 0, 0, NoSquare, 400, -500, -1, 0, 5, -5, "h8=4 g7=0"},
        {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b2a1b", 0, 0, NoSquare, -500, 200, 0, -1, -5, 3, "a1=-3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        setUp(c.fen);
        const int side = game.sideToMove;
        const Move m = findMove(side, c.move);
        // Ends the whole test, because makeMove must not be given the 0 that findMove returns for
        // an unknown move.
        ASSERT_NE(m, 0u);
        const Snapshot before = Snapshot::take(0);
        makeMove(side, 0, m);
        // The move is made from ply 0, so the new rights and en-passant square are in plyState[1];
        // entry 0 has to stay unchanged, as the snapshot comparison after unmake confirms.
        EXPECT_EQ(plyState[1].whiteCastling, c.whiteCastling);
        EXPECT_EQ(plyState[1].blackCastling, c.blackCastling);
        EXPECT_EQ(plyState[1].epSquare, c.epSquare);
        EXPECT_EQ(whiteMaterial - before.whiteMaterial, c.whiteMaterial);
        EXPECT_EQ(blackMaterial - before.blackMaterial, c.blackMaterial);
        EXPECT_EQ(whitePawnCount - before.whitePawnCount, c.whitePawns);
        EXPECT_EQ(blackPawnCount - before.blackPawnCount, c.blackPawns);
        EXPECT_EQ(whitePieceWeight - before.whitePieceWeight, c.whiteWeight);
        EXPECT_EQ(blackPieceWeight - before.blackPieceWeight, c.blackWeight);
        for (const std::string& check : split(c.board)) {
            // For "f1=4" the square is 5 + 8 * 0 = 5, and substr(3) leaves the signed piece code,
            // so "f8=-4" asks for a black rook on 61.
            const int s = (check[0] - 'a') + 8 * (check[1] - '1');
            EXPECT_EQ(pos.board[s], std::stoi(check.substr(3))) << check;
        }
        EXPECT_EQ(historyPly, before.historyPly + 1);
        EXPECT_EQ(keyHistory[historyPly], pos.hashKey);
        // The incremental fields agree with a rebuild, and unmake restores everything.
        const Snapshot made = Snapshot::take(0);
        rebuildPosition();
        expectSamePosition(made.position, pos, "rebuild");
        std::memcpy(&pos, &made.position, sizeof pos);
        unmakeMove(side, 0, m);
        const Snapshot after = Snapshot::take(0);
        EXPECT_EQ(0, std::memcmp(&after, &before, sizeof after));
    }
}

// The check that debug builds run after every move: silent on a sound Position, and naming each
// kind of field that no longer follows from the board.
TEST(MakeMove, InconsistencyCheckNamesTheWrongField) {
    // Each entry spoils one field and leaves pos.board alone, so only that field disagrees with
    // the board. The knight entry moves b8 to c6 inside blackKnights, which keeps the number of
    // set bits, so a check that merely counted pieces would miss it.
    const struct {
        const char* field;
        void (*spoil)();
    } cases[] = {
        {"colour sets", [] { pos.whitePieces ^= bitOf(E4); }},
        {"piece sets", [] { pos.blackKnights ^= bitOf(B8) | bitOf(C6); }},
        {"slider sets", [] { pos.rooksQueens ^= bitOf(D1); }},
        {"king squares", [] { pos.blackKingSquare = int8_t(D8); }},
        {"position key", [] { pos.hashKey ^= 1; }},
        {"pawn key", [] { pos.pawnKey ^= 1; }},
        {"material", [] { whiteMaterial += 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Set up afresh for every case, as the previous fault is still in the globals. The
        // assertion after it shows that the check starts out silent, so the name reported later
        // comes from this case's fault.
        setUp("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        ASSERT_EQ(positionInconsistency(), nullptr);
        c.spoil();
        const char* wrong = positionInconsistency();
        ASSERT_NE(wrong, nullptr);
        EXPECT_STREQ(wrong, c.field);
    }
}
