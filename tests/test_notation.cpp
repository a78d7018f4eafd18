// Coordinate text, the game-side move applier and standard algebraic notation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "position/board.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/setup.h"
#include "position/signatures.h"
#include "support/fixtures.h"

namespace {

// The result is copied into a std::string before the local buffer goes away, so the expectations
// compare contents and not pointers.
std::string coordinate(Move m) {
    char text[16];
    moveToString(m, text);
    return text;
}

// The 0 is the ply. The tests prepare the ply 0 list before they call this, through listMoves or
// by emptying it by hand.
std::string san(Move m) {
    char text[16];
    sanWrite(0, m, text);
    return text;
}

// The notation list of the side to move, legal moves only.
void listMoves(const char* fen) {
    // The position has to be set first, since the next line reads the side to move from it. The
    // list then lies between moveListStart[0] and moveListStart[1].
    setPositionFromFen(fen);
    listNotationMoves(0, game.sideToMove, 1);
}

// Searches the half-open ply 0 list. With the default promotion of 0 a promoting move does not
// match, so the piece has to be named. The word is returned as listed, with flag bits such as
// MoveGivesCheck, which callers test.
Move findMove(int from, int to, int promotion = 0) {
    for (const Move* m = moveListStart[0]; m < moveListStart[1]; ++m)
        if (moveFrom(*m) == from && moveTo(*m) == to && movePromotion(*m) == promotion) return *m;
    // ADD_FAILURE marks the test as failed without leaving it. The ASSERT macros cannot be used
    // here because the function returns a value.
    ADD_FAILURE() << "move not in the list: " << from << "-" << to;
    return 0;
}

TEST(MoveText, CoordinateForms) {
    struct Case {
        Move move;
        const char* text;
    };
    // The arguments of makeMoveWord are from, to, moving piece, captured piece and promotion: G7,
    // H8, Pawn, Rook, Knight gives g7xh8N. The coordinate form keeps the x of a capture and puts
    // the promotion letter last without an equals sign.
    const Case cases[] = {
        {makeMoveWord(E2, E4, Pawn), "e2e4"},
        {makeMoveWord(E4, D5, Pawn, Pawn), "e4xd5"},
        {makeMoveWord(E7, E8, Pawn, 0, Queen), "e7e8Q"},
        {makeMoveWord(G7, H8, Pawn, Rook, Knight), "g7xh8N"},
        {makeMoveWord(D1, H5, Queen) | MoveGivesCheck, "d1h5+"},
        {makeMoveWord(E1, G1, King), "O-O"},
        {makeMoveWord(E8, C8, King), "O-O-O"},
        {makeMoveWord(E1, F1, King), "e1f1"},
        {makeMoveWord(E1, G1, Rook), "e1g1"},  // only a king move can be castling
        {Move(-1), "----"},
        {makeMoveWord(H8, H8, 0), "----"},
        {0, "(HT)"},
    };
    // The style is global, so it is set before the table is read and put back at the end. It
    // decides the text of the zero word: "(HT)" with 0, "a1a1" with 1.
    interfaceStyle.fritzMode = 0;
    for (const Case& c : cases) EXPECT_EQ(coordinate(c.move), c.text);
    interfaceStyle.fritzMode = 1;
    EXPECT_EQ(coordinate(0), "a1a1");
    interfaceStyle.fritzMode = 0;
}

class GameMoves : public ::testing::Test {
   protected:
    // Starts a new game from the position, so two calls in one test are independent. A refused
    // move ends this helper but not the calling test, whose expectations still run.
    void play(const char* fen, std::initializer_list<const char*> moves) {
        setPositionFromFen(fen);
        for (const char* m : moves) ASSERT_TRUE(applyTextMove(game, m)) << m;
    }
};

// The captured pawn stands beside the capturing one, not on the target square: e5d6 has to empty
// d5 as well as e5. White men are positive on the game board and Black's are negative, hence -Pawn
// on a3.
TEST_F(GameMoves, EnPassantTakesThePawnBeside) {
    play("4k3/8/8/3pP3/8/8/8/4K3 w - d6", {"e5d6"});
    EXPECT_EQ(game.board[D6], Pawn);
    EXPECT_EQ(game.board[D5], 0);
    EXPECT_EQ(game.board[E5], 0);
    play("4k3/8/8/8/Pp6/8/8/4K3 b - a3", {"b4a3"});
    EXPECT_EQ(game.board[A3], -Pawn);
    EXPECT_EQ(game.board[A4], 0);
}

TEST_F(GameMoves, DoublePushSetsTheEnPassantSquareForOnePly) {
    play("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {"e2e4"});
    // The square stored is the one the pawn passed over, not the one it reached.
    EXPECT_EQ(game.epSquare, E3);
    ASSERT_TRUE(applyTextMove(game, "g8f6"));
    EXPECT_EQ(game.epSquare, NoSquare);
    // A game move is packed with the from square in the low bits, the to square from bit 6 and the
    // piece from bit 12. The piece carries no colour: Black's knight is stored as plain Knight.
    EXPECT_EQ(game.moves[0], uint32_t(E2 | E4 << 6 | Pawn << 12));
    EXPECT_EQ(game.moves[1], uint32_t(G8 | F6 << 6 | Knight << 12));
    EXPECT_EQ(game.plyCount, 2);
    EXPECT_EQ(game.sideToMove, White);
    // keys[n] belongs to the board after n plies, while moves[n] is the move that leads from
    // keys[n] to keys[n + 1].
    EXPECT_EQ(game.keys[2], gameBoardKey(game.board));
    EXPECT_NE(game.keys[2], game.keys[1]);
}

TEST_F(GameMoves, CastlingMovesTheRookAndEndsTheRights) {
    play("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1g1", "e8c8"});
    EXPECT_EQ(game.board[G1], King);
    EXPECT_EQ(game.board[F1], Rook);
    EXPECT_EQ(game.board[E1], 0);
    EXPECT_EQ(game.board[H1], 0);
    EXPECT_EQ(game.board[C8], -King);
    EXPECT_EQ(game.board[D8], -Rook);
    EXPECT_EQ(game.board[A8], 0);
    EXPECT_EQ(game.board[B8], 0);
    EXPECT_EQ(game.whiteCastling, 0);
    EXPECT_EQ(game.blackCastling, 0);
    // The value is an index into the moves, counted from 0: White castled at ply 0 and Black at
    // ply 1. Giving up castling rights makes a move irreversible.
    EXPECT_EQ(game.lastIrreversiblePly, 1);
    EXPECT_EQ(game.moves[0], uint32_t(E1 | G1 << 6 | King << 12));
}

struct RightsCase {
    const char* fen;
    std::initializer_list<const char*> moves;
    // The rights are bit masks, one bit for a wing, and 3 means that both are left. These are the
    // values expected after the last move.
    int whiteCastling, blackCastling, lastIrreversiblePly;
};

TEST_F(GameMoves, RightsAndIrreversiblePly) {
    // In the first case the bishop takes on h8, so Black keeps the queen side and White both
    // wings. In the second, e1d1 ends White's rights at ply 0; a8a1 then costs Black the queen
    // side because its own rook left a8, which makes ply 1 the last irreversible one. In the final
    // case the pawn move a2a3 at index 2 is the last that counts, as the knight and king moves
    // around it can be undone.
    const RightsCase cases[] = {
        // A rook captured in its corner ends that wing, whatever took it.
        {"r3k2r/8/8/8/8/8/1B6/R3K2R w KQkq -", {"b2h8"}, 3, CastleQueenSide, 0},
        {"r3k2r/8/8/8/8/8/1B6/R3K2R w KQkq -", {"e1d1", "a8a1"}, 0, CastleKingSide, 1},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", {"a1a2", "h8h7"}, CastleKingSide, CastleQueenSide, 1},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", {"h1h2", "e8f8"}, CastleQueenSide, 0, 1},
        // Quiet piece moves after the rights are gone change nothing irreversible.
        {"4k3/8/8/8/8/8/P7/4K1N1 w - -", {"g1f3", "e8d8", "a2a3", "f3g1", "d8e8", "e1d1"}, 0, 0, 2},
    };
    for (const RightsCase& c : cases) {
        SCOPED_TRACE(c.fen);
        play(c.fen, c.moves);
        EXPECT_EQ(game.whiteCastling, c.whiteCastling);
        EXPECT_EQ(game.blackCastling, c.blackCastling);
        EXPECT_EQ(game.lastIrreversiblePly, c.lastIrreversiblePly);
    }
}

// The letter is read in either case, and the new piece takes the sign of the side that moved.
TEST_F(GameMoves, PromotionLetters) {
    play("4k3/P7/8/8/8/8/7p/4K3 w - -", {"a7a8n", "h2h1R"});
    EXPECT_EQ(game.board[A8], Knight);
    EXPECT_EQ(game.board[H1], -Rook);
    play("4k3/1P6/8/8/8/8/8/4K3 w - -", {"b7b8Q"});
    EXPECT_EQ(game.board[B8], Queen);
}

TEST_F(GameMoves, PromotionAsksUntilAnswered) {
    setPositionFromFen("4k3/P7/8/8/8/8/8/4K3 w - -");
    // x and k are refused and the question is put again; queen is accepted. That makes three
    // prompts, and e1e2 must not cause a fourth.
    feedStandardInput("x k queen e1e2");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(applyTextMove(game, "a7a8"));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(game.board[A8], Queen);
    size_t prompts = 0;
    for (size_t at = output.find("Promotion en n, b, r, q ? : "); at != std::string::npos;
         at = output.find("Promotion en n, b, r, q ? : ", at + 1))
        ++prompts;
    EXPECT_EQ(prompts, 3u);
}

TEST_F(GameMoves, EndOfInputDuringThePromotionQuestionPlaysNothing) {
    // The reader answers nothing once the input has ended; the driver then ends the session.
    setPositionFromFen("4k3/P7/8/8/8/8/8/4K3 w - -");
    // The whole record is compared byte by byte, so a change to the board, keys, move list or
    // counters would show.
    const GameRecord before = game;
    // z is no promotion piece, so the question is repeated and then meets the end of the input.
    feedStandardInput("z");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(applyTextMove(game, "a7a8"));
    // The text is not needed, but the call ends the capture; GoogleTest allows one stdout capture
    // at a time.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, std::memcmp(&before, &game, sizeof game));
}

TEST_F(GameMoves, BadTextsChangeNothing) {
    setPositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const GameRecord before = game;
    // The texts fail for different reasons: too short, a file or rank off the board, capital
    // letters, a space in the middle, and e3e4, which is well formed but starts from an empty
    // square.
    for (const char* text : {"", "e", "e2", "e2e", "i2e4", "e9e4", "e2e0", "a0a1", "E2E4", "e2 e4", "e3e4"}) {
        EXPECT_FALSE(applyTextMove(game, text)) << text;
        EXPECT_EQ(0, std::memcmp(&before, &game, sizeof game)) << text;
    }
    // -1 and 64 lie just outside the square numbers 0 to 63. The blank stands for no promotion
    // letter.
    EXPECT_FALSE(applyGameMove(game, -1, E4, ' '));
    EXPECT_FALSE(applyGameMove(game, E2, 64, ' '));
}

TEST_F(GameMoves, AFullGameRefusesTheNextPly) {
    setPositionFromFen("4k1n1/8/8/8/8/8/8/4K1N1 w - -");
    // The four knight moves bring back the starting position, so the cycle can be repeated for as
    // many plies as needed.
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int ply = 0; ply < MaxGamePlies - 1; ++ply) ASSERT_TRUE(applyTextMove(game, shuffle[ply % 4]));
    ASSERT_EQ(game.plyCount, MaxGamePlies - 1);
    // This is the key after the last accepted ply.
    EXPECT_EQ(game.keys[MaxGamePlies - 1], gameBoardKey(game.board));
    const GameRecord before = game;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(applyTextMove(game, "f6g8"));
    EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
    EXPECT_EQ(0, std::memcmp(&before, &game, sizeof game));
}

TEST(MatchLegalMove, ComparesSquaresOnly) {
    listMoves("4k3/P7/8/8/8/8/4P3/4K3 w - -");
    const Move* begin = moveListStart[0];
    const Move* end = moveListStart[1];
    EXPECT_EQ(matchLegalMove(begin, end, "e2e4"), 1);
    // The promotion letter plays no part in the match, and the answer is 1 or 0, not the move
    // itself.
    EXPECT_EQ(matchLegalMove(begin, end, "a7a8n"), 1);
    EXPECT_EQ(matchLegalMove(begin, end, "e2e5"), 0);
    EXPECT_EQ(matchLegalMove(begin, end, "e2"), 0);
    EXPECT_EQ(matchLegalMove(begin, end, ""), 0);
    EXPECT_EQ(matchLegalMove(begin, begin, "e2e4"), 0);
}

// The move a text names among the legal moves: squares, and the promotion piece when there
// is one; castling by the king's squares, only where the generator found it legal.
TEST(FindTextMove, NamesOnlyListedMovesWithTheirPiece) {
    listMoves("1r2k2r/P7/8/8/8/8/4P3/R3K2R w KQk - 0 1");
    const Move* begin = moveListStart[0];
    const Move* end = moveListStart[1];
    struct {
        // The refused texts include a promotion letter on an ordinary move, letters that name no
        // promotion piece, and a surplus character after a valid promotion.
        const char* text;
        int from, to, promotion;  // from -1: no move
    } cases[] = {
        {"e2e4", E2, E4, 0},      {"e2e3", E2, E3, 0},       {"e1g1", E1, G1, 0},     {"e1c1", E1, C1, 0},
        {"a7a8q", A7, A8, Queen}, {"a7a8N", A7, A8, Knight}, {"a7b8r", A7, B8, Rook}, {"e2e5", -1, 0, 0},
        {"e1e3", -1, 0, 0},       {"e2e4q", -1, 0, 0},       {"a7a8k", -1, 0, 0},     {"a7a8x", -1, 0, 0},
        {"a7a8qq", -1, 0, 0},     {"e2", -1, 0, 0},          {"", -1, 0, 0},          {"i2i4", -1, 0, 0},
        {"e8g8", -1, 0, 0},  // Black's castling: not White's move
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Move m = findTextMove(begin, end, c.text);
        if (c.from < 0) {
            EXPECT_EQ(m, 0u);
            continue;
        }
        ASSERT_NE(m, 0u);
        EXPECT_EQ(moveFrom(m), c.from);
        EXPECT_EQ(moveTo(m), c.to);
        EXPECT_EQ(movePromotion(m), c.promotion);
    }
    // Without a letter a promotion is named (the applier then asks for the piece).
    const Move bare = findTextMove(begin, end, "a7a8");
    EXPECT_EQ(moveFrom(bare), A7);
    // Which of the promotions is returned is left open; it must just be one of them.
    EXPECT_NE(movePromotion(bare), 0);
    // A king that would cross an attacked square cannot castle: the list does not hold it.
    listMoves("4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1");
    EXPECT_EQ(findTextMove(moveListStart[0], moveListStart[1], "e1g1"), 0u);
    EXPECT_NE(findTextMove(moveListStart[0], moveListStart[1], "e1c1"), 0u);
}

TEST(Notation, ListKeepsThePositionAndFlagsChecks) {
    setPositionFromFen("4k3/4r3/8/8/8/8/4N3/4K2Q w - -");
    const Position before = pos;
    listNotationMoves(0, White, 0);
    // The count is taken before the next call, which writes its list over this one.
    const long pseudoLegal = moveListStart[1] - moveListStart[0];
    listNotationMoves(0, White, 1);
    const long legal = moveListStart[1] - moveListStart[0];
    // The knight on e2 stands between its king and the rook on e7. Its six targets are c1, c3, d4,
    // f4, g3 and g1, and each would expose the king.
    EXPECT_EQ(pseudoLegal - legal, 6);  // the pinned knight's moves
    EXPECT_EQ(0, std::memcmp(&before, &pos, sizeof pos));
    // From h5 the queen checks along the diagonal and from a8 along the rank, while h2 does not
    // reach e8.
    EXPECT_TRUE(findMove(H1, H5) & MoveGivesCheck);
    EXPECT_TRUE(findMove(H1, A8) & MoveGivesCheck);
    EXPECT_FALSE(findMove(H1, H2) & MoveGivesCheck);
}

struct SanCase {
    const char* fen;
    int from, to, promotion;
    const char* written;
    std::initializer_list<const char*> readings;  // texts the parser must take for the move
};

TEST(Notation, SanWriterAndParserAgree) {
    // The writer adds as little as tells the pieces apart. Knights on b1 and f3 differ by file,
    // giving Nbd2; rooks on e1 and e3 share a file, giving R1e2. For Qd1h5 the queen on d5 shares
    // the file and the one on h1 the rank, so both characters are needed. The parser also takes
    // fuller or looser readings: Nb1d2, a missing x or check mark, or a check mark that does not
    // apply, as in O-O+.
    const SanCase cases[] = {
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", B1, D2, 0, "Nbd2", {"Nbd2", "Nb1d2", "Nbd2!"}},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", F3, D2, 0, "Nfd2", {"Nfd2", "Nf3d2"}},
        {"k7/8/8/8/8/4R3/8/4R1K1 w - -", E1, E2, 0, "R1e2", {"R1e2", "Re1e2"}},
        {"k7/8/8/8/8/4R3/8/4R1K1 w - -", E3, E2, 0, "R3e2", {"R3e2"}},
        {"1k6/8/8/3Q4/8/8/8/K2Q3Q w - -", D1, H5, 0, "Qd1h5", {"Qd1h5"}},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", E4, D5, 0, "exd5", {"exd5", "ed5"}},
        {"8/8/5k2/8/4p3/2N5/8/4K3 w - -", C3, E4, 0, "Nxe4+", {"Nxe4+", "Ne4", "Nxe4", "Nce4"}},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", E5, D6, 0, "exd6", {"exd6", "ed6"}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", E1, G1, 0, "O-O", {"O-O", "O-O+"}},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", E8, C8, 0, "O-O-O", {"O-O-O"}},
        {"4k3/8/8/8/8/8/8/4K3 w - -", E1, D2, 0, "Kd2", {"Kd2"}},
    };
    for (const SanCase& c : cases) {
        SCOPED_TRACE(c.written);
        listMoves(c.fen);
        const Move move = findMove(c.from, c.to, c.promotion);
        EXPECT_EQ(san(move), c.written);
        // sanMatch has to return the listed word with its flags, whereas the parsed readings below
        // are compared by squares.
        EXPECT_EQ(sanMatch(0, c.written), move);
        for (const char* reading : c.readings) {
            char text[16];
            std::strcpy(text, reading);
            const Move parsed = sanParse(0, text, game.sideToMove);
            EXPECT_EQ(moveFrom(parsed), c.from) << reading;
            EXPECT_EQ(moveTo(parsed), c.to) << reading;
        }
    }
}

TEST(Notation, SanTextsThatPlaceNoMove) {
    // Both knights reach d2, so Nd2 is ambiguous. The rook stands on h1, but the position grants
    // no castling right, so O-O is not in the list.
    listMoves("4k3/8/8/8/8/5N2/8/1N2K2R w - -");
    for (const char* reading :
         {"Nd2", "Nd3d2", "Nxd2x", "Nzd2", "N", "", "Ze4", "O-O", "O-O-O", "Qd1", "Kd9"}) {
        char text[16];
        std::strcpy(text, reading);
        EXPECT_EQ(sanParse(0, text, White), 0u) << reading;
    }
    // The moves are written Nbd2 and Nfd2, and neither equals this text.
    EXPECT_EQ(sanMatch(0, "Nd2"), 0u);
}

TEST(Notation, PromotionsAreMatchedWithTheirLetter) {
    listMoves("1r2k3/2P5/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(san(findMove(C7, C8, Queen)), "c8=Q+");
    // A knight on b8 does not attack e8, so no check mark follows, unlike the queen or rook on c8.
    EXPECT_EQ(san(findMove(C7, B8, Knight)), "cxb8=N");
    EXPECT_EQ(sanMatch(0, "c8=Q+"), findMove(C7, C8, Queen));
    EXPECT_EQ(sanMatch(0, "c8=R+"), findMove(C7, C8, Rook));
    EXPECT_EQ(sanMatch(0, "cxb8=B"), findMove(C7, B8, Bishop));
    EXPECT_EQ(sanMatch(0, "c8=Q"), 0u);  // the check mark is part of the text
}

TEST(Notation, CastlingIsWrittenFromTheSquaresAlone) {
    setPositionFromFen("4k3/8/8/8/8/8/8/4K3 w - -");
    // With an empty list, and a board without rooks or rights, the writer has nothing but the move
    // word to go by. The plus in the last case comes from its flag bit.
    moveListStart[0] = moveListStart[1] = moveStack;
    EXPECT_EQ(san(makeMoveWord(E1, G1, King)), "O-O");
    EXPECT_EQ(san(makeMoveWord(E1, C1, King)), "O-O-O");
    EXPECT_EQ(san(makeMoveWord(E8, G8, King)), "O-O");
    EXPECT_EQ(san(makeMoveWord(E8, C8, King) | MoveGivesCheck), "O-O-O+");
}

TEST(Notation, NormaliserDropsMarksAndTheCaptureSign) {
    // A mark or x that is the whole text stays, and the x of a capturing promotion is kept:
    // exd8=Q+ loses just its plus.
    const char* cases[][2] = {
        {"Nxe4+", "Ne4"},      {"exd5", "ed5"}, {"e4!?", "e4"},    {"Qxh7#", "Qh7"}, {"O-O#", "O-O"},
        {"exd8=Q+", "exd8=Q"}, {"+", "+"},      {"Nbxd2", "Nbd2"}, {"x", "x"},       {"", ""},
    };
    for (const auto& c : cases) {
        char text[16];
        // The text is changed in place, so the literal is first copied to a writable buffer.
        std::strcpy(text, c[0]);
        sanNormalise(text);
        EXPECT_STREQ(text, c[1]) << c[0];
    }
}

TEST(Notation, ListPrintsWhenAsked) {
    setPositionFromFen("4k3/8/8/8/8/8/8/R3K3 w - -");
    testing::internal::CaptureStdout();
    listNotationMoves(0, White, 1);
    printNotationList(0);
    const std::string output = testing::internal::GetCapturedStdout();
    // rfind with position 0 can match at the very start alone, so this is a prefix test: the rule
    // comes first and the numbering begins at 1.
    EXPECT_EQ(output.rfind("\n-----------------------------------------\n(1:", 0), 0u);
    // The rook reaches a8 on the open file and checks along the rank, so the entry carries its
    // plus. Its number is left out of the comparison.
    EXPECT_NE(output.find(":Ra8+) "), std::string::npos);
}

}  // namespace
