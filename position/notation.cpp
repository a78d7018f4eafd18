// Coordinate move text and the game-side move applier.
#include "position/notation.h"

#include <cstdlib>
#include <cstring>

#include "platform/input.h"
#include "position/signatures.h"

// Converts between squares, packed move words and coordinate text, and plays moves on a
// GameRecord. Text to be played goes through applyTextMove, which parses the squares and hands
// them to applyGameMove; findTextMove and matchLegalMove only search a list given by the caller
// and change nothing. applyGameMove makes every refusal before its first write, so a false return
// leaves the record as it was. It does not test whether a move is legal, so that check belongs to
// its callers.
InterfaceStyle interfaceStyle;

namespace {

// Advances the caller's pointer by two and writes no terminator; the caller ends the string.
void putSquare(char*& out, int s) {
    *out++ = char('a' + fileOf(s));
    *out++ = char('1' + rankOf(s));
}

// Asks on the console until one of n, b, r, q arrives; 0 when the input ends first.
int askPromotion() {
    char answer[32];
    for (;;) {
        std::printf("Promotion en n, b, r, q ? : ");
        std::fflush(stdout);
        // Only the first character of the token counts, so "queen" is taken as q, while "knight"
        // starts with k and brings the question again.
        if (!readToken(answer, sizeof answer)) return 0;
        if (int type = promotionType(answer[0])) return type;
    }
}

bool onBoard(int s) { return s >= 0 && s < 64; }

}  // namespace

bool isCastlingSquares(int from, int to) {
    return (from == E1 && (to == G1 || to == C1)) || (from == E8 && (to == G8 || to == C8));
}

// Gives 0 for a1 up to 63 for h8, so "e4" is 4 + 3 * 8 = 28, and -1 for anything else, capital
// file letters included. An empty string fails on t[0], before t[1] is read.
int squareFromText(const char* t) {
    if (t[0] < 'a' || t[0] > 'h' || t[1] < '1' || t[1] > '8') return -1;
    return (t[0] - 'a') + (t[1] - '1') * 8;
}

// Piece type for a promotion letter, 0 for anything else.
int promotionType(char c) {
    switch (c) {
        case 'n':
        case 'N':
            return Knight;
        case 'b':
        case 'B':
            return Bishop;
        case 'r':
        case 'R':
            return Rook;
        case 'q':
        case 'Q':
            return Queen;
        default:
            return 0;
    }
}

// The letter is copied as given, without a check; with one, the buffer needs six bytes, as for
// "e7e8q" and its terminator.
void plainMoveText(int from, int to, char promotionLetter, char* buffer) {
    putSquare(buffer, from);
    putSquare(buffer, to);
    if (promotionLetter != 0 && promotionLetter != ' ') *buffer++ = promotionLetter;
    *buffer = 0;
}

void coordinateMoveText(Move m, char* buffer) {
    plainMoveText(moveFrom(m), moveTo(m), BlackPieceLetters[movePromotion(m)], buffer);
}

void moveToString(Move m, char* buffer) {
    int from = moveFrom(m), to = moveTo(m);
    if (m == Move(-1) || (from == 63 && to == 63)) {
        std::strcpy(buffer, "----");
        return;
    }
    // In fritzMode a zero word falls through to the ordinary path and comes out as "a1a1".
    if (from == 0 && to == 0 && !interfaceStyle.fritzMode) {
        std::strcpy(buffer, "(HT)");
        return;
    }
    // Only the squares are looked at: a black king on e1 going to g1 is written O-O as well.
    if (movePiece(m) == King && isCastlingSquares(from, to)) {
        // Castling returns here, before the check mark is considered, so it never carries a '+'.
        std::strcpy(buffer, to > from ? "O-O" : "O-O-O");
        return;
    }
    // The longest text of this form has a capture, a promotion and a check, as in e7xd8 with its
    // letter and '+': seven characters and the terminator.
    char* out = buffer;
    putSquare(out, from);
    if (moveCaptured(m)) *out++ = 'x';
    putSquare(out, to);
    if (movePromotion(m)) *out++ = PieceLetters[movePromotion(m)];
    if (m & MoveGivesCheck) *out++ = '+';
    *out = '\0';
}

void moveToText(FILE* out, Move m) {
    char text[16];
    moveToString(m, text);
    std::fputs(text, out);
}

bool applyGameMove(GameRecord& g, int from, int to, char promo) {
    if (!onBoard(from) || !onBoard(to)) {
        std::printf("Coup refusé : case hors de l'échiquier\n");
        std::fflush(stdout);
        return false;
    }
    // The move list and the key list have MaxGamePlies slots; the key after the move needs
    // the slot plyCount + 1.
    if (g.plyCount < 0 || g.plyCount >= MaxGamePlies - 1) {
        std::printf("Coup refusé : la partie a atteint %d demi-coups\n", MaxGamePlies - 1);
        std::fflush(stdout);
        return false;
    }
    int32_t* board = g.board;
    const int mover = board[from];
    // Moving nothing would only wipe the destination square.
    if (mover == 0) {
        std::printf("Coup refusé : aucune pièce sur la case de départ\n");
        std::fflush(stdout);
        return false;
    }
    // A promotion without its piece is asked for before anything changes: nobody may be left
    // to answer.
    int promotion = 0;
    if ((mover == Pawn && to >= A8) || (mover == -Pawn && to <= H1)) {
        promotion = promotionType(promo);
        if (promotion == 0 && (promotion = askPromotion()) == 0) return false;
    }
    const int ply = g.plyCount;

    g.epSquare = NoSquare;
    g.moves[ply] = uint32_t(from | to << 6 | std::abs(mover) << 12 | promotion << 18);

    // Castling is known by the king's squares alone; the rights are not consulted.
    bool castled = false;
    if (mover == King && from == E1 && (to == G1 || to == C1)) {
        int rookFrom = to == G1 ? H1 : A1, rookTo = to == G1 ? F1 : D1;
        board[to] = King, board[rookTo] = Rook, board[from] = board[rookFrom] = 0;
        g.whiteCastling = 0;
        castled = true;
    } else if (mover == -King && from == E8 && (to == G8 || to == C8)) {
        int rookFrom = to == G8 ? H8 : A8, rookTo = to == G8 ? F8 : D8;
        board[to] = -King, board[rookTo] = -Rook, board[from] = board[rookFrom] = 0;
        g.blackCastling = 0;
        castled = true;
    }

    if (castled) {
        g.lastIrreversiblePly = ply;
    } else {
        const bool pawn = mover == Pawn || mover == -Pawn;
        if (board[to] != 0 || pawn) g.lastIrreversiblePly = ply;

        if (g.whiteCastling != 0 && mover == King) {
            g.whiteCastling = 0;
            g.lastIrreversiblePly = ply;
        } else if (g.blackCastling != 0 && mover == -King) {
            g.blackCastling = 0;
            g.lastIrreversiblePly = ply;
        }

        // A rook leaving its corner, or anything taken there, ends that wing's right.
        struct Corner {
            int square;
            uint8_t* rights;
            int bit;
        };
        const Corner corners[4] = {{A1, &g.whiteCastling, CastleQueenSide},
                                   {H1, &g.whiteCastling, CastleKingSide},
                                   {A8, &g.blackCastling, CastleQueenSide},
                                   {H8, &g.blackCastling, CastleKingSide}};
        for (const Corner& c : corners) {
            if ((*c.rights & c.bit) && (from == c.square || to == c.square)) {
                *c.rights = uint8_t(*c.rights & ~c.bit);
                g.lastIrreversiblePly = ply;
            }
        }

        // En passant: a diagonal pawn step onto an empty square takes the pawn beside it.
        const int step = to - from;
        if (pawn && (step == 7 || step == -7 || step == 9 || step == -9) && board[to] == 0 &&
            std::abs(fileOf(to) - fileOf(from)) == 1)
            board[makeSquare(fileOf(to), rankOf(from))] = 0;

        board[to] = mover;
        board[from] = 0;
        if (pawn && (step == 16 || step == -16)) g.epSquare = uint8_t((from + to) / 2);

        if (promotion != 0) board[to] = mover > 0 ? promotion : -promotion;
    }

    g.sideToMove ^= 1;
    g.plyCount = ply + 1;
    g.keys[g.plyCount] = gameBoardKey(g.board);
    return true;
}

bool applyTextMove(GameRecord& g, const char* text) {
    if (text == nullptr) return false;
    const size_t length = std::strlen(text);
    if (length < 4) return false;
    const int from = squareFromText(text), to = squareFromText(text + 2);
    if (from < 0 || to < 0) return false;
    // Only a text of exactly five characters passes on a promotion letter. With "e7e8" a space
    // goes through, which makes applyGameMove ask on the console if a pawn is promoting.
    return applyGameMove(g, from, to, length == 5 ? text[4] : ' ');
}

// Returns 1 when some listed move has the same two squares, else 0; anything after the fourth
// character is ignored, so the promotion piece is not compared.
int matchLegalMove(const Move* begin, const Move* end, const char* text) {
    if (text == nullptr || std::strlen(text) < 4) return 0;
    for (const Move* m = begin; m < end; ++m) {
        int from = moveFrom(*m), to = moveTo(*m);
        if (text[0] == 'a' + fileOf(from) && text[1] == '1' + rankOf(from) && text[2] == 'a' + fileOf(to) &&
            text[3] == '1' + rankOf(to))
            return 1;
    }
    return 0;
}

Move findTextMove(const Move* begin, const Move* end, const char* text) {
    if (text == nullptr) return 0;
    const size_t length = std::strlen(text);
    if (length != 4 && length != 5) return 0;
    const int from = squareFromText(text), to = squareFromText(text + 2);
    const int promotion = length == 5 ? promotionType(text[4]) : 0;
    if (from < 0 || to < 0 || (length == 5 && promotion == 0)) return 0;
    for (const Move* m = begin; m < end; ++m) {
        if (moveFrom(*m) != from || moveTo(*m) != to) continue;
        const int listed = movePromotion(*m);
        // A move without promotion matches four characters only, so "e2e4q" finds nothing. "e7e8n"
        // needs the knight promotion, while plain "e7e8" takes whichever promotion comes first in
        // the list.
        if (listed == 0 ? length == 4 : (promotion == 0 || promotion == listed)) return *m;
    }
    return 0;
}
