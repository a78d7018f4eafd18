// FEN/EPD reader: placement, side to move, castling rights, en-passant square; the rest of
// the line (counters, EPD operations, comments) is not read.
#include "book/position_line.h"

#include <cstring>

#include "position/board.h"
#include "position/setup.h"

namespace {

// A FEN letter as a piece code: White 1..6 (pawn .. king), Black the negative, 0 for no piece.
int pieceCode(char c) {
    const char* white = std::strchr("PNBRQK", c);
    if (c != '\0' && white) return int(white - "PNBRQK") + 1;
    const char* black = std::strchr("pnbrqk", c);
    if (c != '\0' && black) return -(int(black - "pnbrqk") + 1);
    return 0;
}

// What ends the castling field: a blank, the line's end, or "(".
bool endsField(char c) { return c == '\0' || c == ' ' || c == '\n' || c == '\r' || c == '('; }

// Placement up to the side letter; returns the index of the side letter, or -1 when the
// text ends first. Squares outside the board are never written.
int readPlacement(const char* text, int i, PositionLine& lp) {
    int rank = 8, file = 1;
    for (; text[i] != '\0'; ++i) {
        char c = text[i];
        if (c == 'w' || c == 'W') {
            lp.side = White;
            return i;
        }
        // "b" and "B" are bishops until eight ranks are read; "w" ends the placement anywhere.
        if ((c == 'b' || c == 'B') && rank <= 0) {
            lp.side = Black;
            return i;
        }
        if (c >= '1' && c <= '8') {
            for (int n = c - '0'; n > 0; --n, ++file)
                if (file >= 1 && file <= 8 && rank >= 1 && rank <= 8)
                    lp.board[(file - 1) + (rank - 1) * 8] = 0;
            // ";" and a blank end a rank as "/" does: the blank after the last rank lets "b" be
            // read as the side.
        } else if (c == '/' || c == ';' || c == ' ') {
            --rank;
            file = 1;
        } else if (int code = pieceCode(c)) {
            if (file >= 1 && file <= 8 && rank >= 1 && rank <= 8)
                lp.board[(file - 1) + (rank - 1) * 8] = code;
            ++file;
        }
        // Anything else is skipped. Keep the counters bounded on absurdly long ranks.
        if (file > 64) file = 64;
        if (rank < -64) rank = -64;
    }
    return -1;
}

// Castling letters, each granted only when king and rook stand on their squares.
int readCastling(const char* text, int i, PositionLine& lp) {
    const int32_t* b = lp.board;
    for (; !endsField(text[i]); ++i) {
        switch (text[i]) {
            case 'K':
                if (b[E1] == King && b[H1] == Rook) lp.whiteCastling |= CastleKingSide;
                break;
            case 'Q':
                if (b[E1] == King && b[A1] == Rook) lp.whiteCastling |= CastleQueenSide;
                break;
            case 'k':
                if (b[E8] == -King && b[H8] == -Rook) lp.blackCastling |= CastleKingSide;
                break;
            case 'q':
                if (b[E8] == -King && b[A8] == -Rook) lp.blackCastling |= CastleQueenSide;
                break;
            default:
                break;
        }
    }
    return i;
}

// The en-passant square counts only when it is the square just passed over by an enemy
// pawn: anything else would let the generator take a pawn that is not there.
void readEnPassant(const char* text, int i, PositionLine& lp) {
    char f = text[i];
    if (f < 'a' || f > 'h') return;
    char r = text[i + 1];
    if (r < '1' || r > '8') return;
    int s = (f - 'a') + (r - '1') * 8;
    int pusher = lp.side == White ? s - 8 : s + 8;  // the pawn that made the double step
    int origin = lp.side == White ? s + 8 : s - 8;  // where it came from
    if (rankOf(s) != (lp.side == White ? 5 : 2)) return;
    if (lp.board[pusher] != (lp.side == White ? -Pawn : Pawn)) return;
    if (lp.board[s] != 0 || lp.board[origin] != 0) return;
    lp.epSquare = uint8_t(s);
}

}  // namespace

bool parsePositionLine(const char* text, PositionLine& lp) {
    // Squares the placement does not name are empty, so a short line never mixes with the
    // previous position.
    lp = PositionLine{};
    lp.epSquare = NoSquare;
    if (text == nullptr) text = "";

    int i = 0;
    while (text[i] == ' ') ++i;
    i = readPlacement(text, i, lp);
    if (i < 0) return false;

    // The castling field starts two characters after the side letter.
    if (text[i + 1] != '\0') {
        i += 2;
        if (text[i] != '\0' && text[i] != '\n' && text[i] != '\r' && text[i] != '(') {
            if (text[i] != ' ') i = readCastling(text, i, lp);
            if (text[i] == ' ') {
                ++i;
                if (text[i] != '-') readEnPassant(text, i, lp);
            }
        }
    }
    return true;
}

void takePositionLine(const PositionLine& lp, GameRecord& g) {
    std::memcpy(g.startBoard, lp.board, sizeof lp.board);
    g.startSideToMove = lp.side;
    g.startWhiteCastling = lp.whiteCastling;
    g.startBlackCastling = lp.blackCastling;
    g.startEpSquare = lp.epSquare;
}

bool readPositionLine(const char* text, GameRecord& g) {
    PositionLine lp;
    if (!parsePositionLine(text, lp)) {
        reportRefusedPosition("le camp au trait manque");
        return false;
    }
    if (const char* reason = positionRefusal(lp.board, lp.side)) {
        reportRefusedPosition(reason);
        return false;
    }
    takePositionLine(lp, g);
    return true;
}
