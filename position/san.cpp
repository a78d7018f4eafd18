// Standard algebraic notation over the move list of a ply, for reading and writing PGN games.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "position/attacks.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/notation.h"

namespace {

// Piece type as the board shows it on the from-square.
int boardType(Move m) { return std::abs(int(pos.board[moveFrom(m)])); }

bool isCastlingKingMove(Move m) { return movePiece(m) == King && isCastlingSquares(moveFrom(m), moveTo(m)); }

char fileLetter(int s) { return char('a' + fileOf(s)); }
char rankDigit(int s) { return char('1' + rankOf(s)); }

// The piece of a SAN letter (upper case only: "b" is a file).
int pieceFromLetter(char c) {
    switch (c) {
        case 'P':
            return Pawn;
        case 'N':
            return Knight;
        case 'B':
            return Bishop;
        case 'R':
            return Rook;
        case 'Q':
            return Queen;
        case 'K':
            return King;
        default:
            return 0;  // matches no move
    }
}

}  // namespace

void listNotationMoves(int ply, int colour, int legalOnly) {
    if (ply == 0) resetMoveStack();
    // Making a move appends a key to the game's list: a full list gets no moves.
    if (historyPly + 1 >= MaxGamePlies) {
        moveListStart[ply + 1] = moveListStart[ply];
        return;
    }
    generateMoves(colour, ply);
    Move* kept = moveListStart[ply];
    for (Move* m = moveListStart[ply]; m < moveListStart[ply + 1]; ++m) {
        Move move = *m;
        makeMove(colour, ply, move);
        int ownKing = kingSquareOf(colour);
        int otherKing = kingSquareOf(colour ^ 1);
        bool keep = !(legalOnly && isAttacked(ownKing, colour ^ 1));
        // The check bit lets sanWrite add "+" without making the move again.
        if (keep && isAttacked(otherKing, colour)) move |= MoveGivesCheck;
        unmakeMove(colour, ply, *m);
        if (keep) *kept++ = move;
    }
    moveListStart[ply + 1] = kept;
}

void printNotationList(int ply) {
    std::printf("\n-----------------------------------------\n");
    int n = 0;
    char text[16];
    for (Move* m = moveListStart[ply]; m < moveListStart[ply + 1]; ++m) {
        sanWrite(ply, *m, text);
        std::printf("(%d:%s) ", ++n, text);
    }
    std::fflush(stdout);
}

void sanWrite(int ply, Move m, char* buffer) {
    const int from = moveFrom(m), to = moveTo(m);
    const bool capture = moveCaptured(m) != 0;
    char* out = buffer;

    if (isCastlingKingMove(m)) {
        std::strcpy(out, to > from ? "O-O" : "O-O-O");
        out += std::strlen(out);
    } else if (movePiece(m) == Pawn) {
        if (capture || to == plyState[ply].epSquare) {
            *out++ = fileLetter(from);
            *out++ = 'x';
        }
        *out++ = fileLetter(to);
        *out++ = rankDigit(to);
        if (movePromotion(m)) {
            *out++ = '=';
            *out++ = PieceLetters[movePromotion(m)];
        }
    } else {
        // Disambiguate against the other moves of the same piece type to the same square.
        const int type = boardType(m);
        int sameTarget = 0, sameFile = 0, sameRank = 0;
        for (const Move* o = moveListStart[ply]; o < moveListStart[ply + 1]; ++o) {
            if (moveTo(*o) != to || boardType(*o) != type) continue;
            ++sameTarget;
            sameFile += fileOf(moveFrom(*o)) == fileOf(from);
            sameRank += rankOf(moveFrom(*o)) == rankOf(from);
        }
        *out++ = PieceLetters[type];
        if (sameTarget != 1) {
            if (sameFile == 1) {
                *out++ = fileLetter(from);
            } else if (sameRank == 1) {
                *out++ = rankDigit(from);
            } else {
                *out++ = fileLetter(from);
                *out++ = rankDigit(from);
            }
        }
        if (capture) *out++ = 'x';
        *out++ = fileLetter(to);
        *out++ = rankDigit(to);
    }
    if (m & MoveGivesCheck) *out++ = '+';
    *out = '\0';
}

Move sanMatch(int ply, const char* text) {
    char written[16];
    for (const Move* m = moveListStart[ply]; m < moveListStart[ply + 1]; ++m) {
        sanWrite(ply, *m, written);
        if (std::strcmp(written, text) == 0) return *m;
    }
    return 0;
}

void sanNormalise(char* text) {
    size_t length = std::strlen(text);
    while (length > 1 && !std::isalnum(static_cast<unsigned char>(text[length - 1]))) text[--length] = '\0';
    if (length >= 3 && text[length - 3] == 'x') std::memmove(text + length - 3, text + length - 2, 3);
}

Move sanParse(int ply, char* text, int colour) {
    sanNormalise(text);
    const Move* begin = moveListStart[ply];
    const Move* end = moveListStart[ply + 1];

    const bool shortCastle = std::strcmp(text, "O-O") == 0;
    if (shortCastle || std::strcmp(text, "O-O-O") == 0) {
        const int from = colour == White ? E1 : E8;
        const int to = colour == White ? (shortCastle ? G1 : C1) : (shortCastle ? G8 : C8);
        for (const Move* m = begin; m < end; ++m)
            if (movePiece(*m) == King && moveFrom(*m) == from && moveTo(*m) == to)
                return makeMoveWord(from, to, King);
        return 0;
    }

    int piece = Pawn;
    const char* rest = text;
    if (std::isupper(static_cast<unsigned char>(text[0]))) {
        piece = pieceFromLetter(text[0]);
        ++rest;
    }
    const size_t length = std::strlen(rest);
    if (length < 2) return 0;
    const int to = squareFromText(rest + length - 2);
    if (to < 0) return 0;

    int candidates = 0;
    Move lastCandidate = 0;
    for (const Move* m = begin; m < end; ++m)
        if (movePiece(*m) == piece && moveTo(*m) == to) ++candidates, lastCandidate = *m;
    // One move of that piece to that square settles it, whatever the text says of its origin.
    if (candidates == 1) return lastCandidate;

    if (length == 4) {
        const int from = squareFromText(rest);
        if (from < 0) return 0;
        for (const Move* m = begin; m < end; ++m)
            if (movePiece(*m) == piece && moveFrom(*m) == from && moveTo(*m) == to)
                // This move and the castling one carry no capture: the caller reads only the squares.
                return makeMoveWord(from, to, piece);
        return 0;
    }
    if (length != 3 || candidates == 0) return 0;

    // One disambiguating character: a from-file letter or a from-rank digit.
    const char hint = rest[0];
    const bool byFile = hint >= 'a' && hint <= 'h';
    const bool byRank = hint >= '1' && hint <= '8';
    if (!byFile && !byRank) return 0;
    Move found = 0;
    for (const Move* m = begin; m < end; ++m) {
        if (movePiece(*m) != piece || moveTo(*m) != to) continue;
        if (byFile ? fileLetter(moveFrom(*m)) == hint : rankDigit(moveFrom(*m)) == hint) found = *m;
    }
    return found ? found : lastCandidate;
}
