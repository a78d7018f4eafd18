// New game, restart from the recorded start, side changes and the xboard board editor.
#include "position/setup.h"

#include <cctype>
#include <cstring>

#include "platform/input.h"
#include "position/signatures.h"

void gameSetBoard(GameRecord& g, const int32_t board[64], int side) {
    for (int s = 0; s < 64; ++s) g.board[s] = g.startBoard[s] = board[s];
    g.epSquare = g.startEpSquare = NoSquare;
    // Both wings for both sides whatever the board holds: callers hand in the initial array.
    g.whiteCastling = g.startWhiteCastling = CastleKingSide | CastleQueenSide;
    g.blackCastling = g.startBlackCastling = CastleKingSide | CastleQueenSide;
    g.lastIrreversiblePly = g.startLastIrreversiblePly = 0;
    g.sideToMove = g.startSideToMove = side;
    g.plyCount = 0;
    g.keys[0] = gameBoardKey(g.board);
    g.engineSide = side ^ 1;
}

void gameRestart(GameRecord& g) {
    std::memcpy(g.board, g.startBoard, sizeof g.board);
    g.epSquare = g.startEpSquare;
    g.whiteCastling = g.startWhiteCastling;
    g.blackCastling = g.startBlackCastling;
    g.lastIrreversiblePly = g.startLastIrreversiblePly;
    g.sideToMove = g.startSideToMove;
    g.plyCount = 0;
    g.keys[0] = gameBoardKey(g.board);
    g.engineSide = g.sideToMove ^ 1;
}

void gameSetSide(GameRecord& g, int side) {
    g.sideToMove = side;
    g.engineSide = side ^ 1;
}

void gameEngineTakesSide(GameRecord& g) { g.engineSide = g.sideToMove; }

namespace {

// Square named by the second and third characters of an edit word, or -1.
int editSquare(const char* word) {
    if (word[1] < 'a' || word[1] > 'h') return -1;
    if (word[2] < '1' || word[2] > '8') return -1;
    return (word[1] - 'a') + (word[2] - '1') * 8;
}

}  // namespace

void editBoard(GameRecord& g) {
    // An edited position has no castling rights and no en-passant square.
    g.startEpSquare = NoSquare;
    g.startWhiteCastling = g.startBlackCastling = 0;
    int colour = White;
    char word[64];
    // The end of input closes the dialogue like ".".
    while (readToken(word, sizeof word) && word[0] != '.') {
        char c = char(std::tolower(static_cast<unsigned char>(word[0])));
        if (c == '#') {
            for (int s = 0; s < 64; ++s) g.startBoard[s] = 0;
        } else if (c == 'c') {
            colour ^= 1;
        } else if (const char* p = c != '\0' ? std::strchr("pnbrqk", c) : nullptr) {
            int s = editSquare(word);  // word[1] may be the terminator: then word[2] is not read
            if (s >= 0) g.startBoard[s] = colour == White ? int(p - "pnbrqk") + 1 : -(int(p - "pnbrqk") + 1);
        } else if (c == 'x') {
            int s = editSquare(word);
            if (s >= 0) g.startBoard[s] = 0;
        }
    }
    gameRestart(g);
    loadGameIntoPosition(g);
}
