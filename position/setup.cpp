// New game, restart from the recorded start, side changes, the xboard board editor, the check
// of a set-up position and room for long games.
#include "position/setup.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/input.h"
#include "position/notation.h"
#include "position/signatures.h"

namespace {

// The current position becomes the one the record's moves are replayed from.
void keepAsBase(GameRecord& g) {
    g.basePly = g.plyCount;
    std::memcpy(g.baseBoard, g.board, sizeof g.board);
    g.baseEpSquare = g.epSquare;
    g.baseWhiteCastling = g.whiteCastling;
    g.baseBlackCastling = g.blackCastling;
    g.baseLastIrreversiblePly = g.lastIrreversiblePly;
    g.baseSideToMove = g.sideToMove;
}

// The position after the record's first `plies` plies (at least basePly, and all of them still in
// its move list), replayed from its base; the plies after them are dropped. The moves were legal
// when played, so each applies again.
void replayFromBase(GameRecord& g, int plies) {
    assert(plies >= g.basePly && plies < MaxGamePlies);
    std::memcpy(g.board, g.baseBoard, sizeof g.board);
    g.epSquare = g.baseEpSquare;
    g.whiteCastling = g.baseWhiteCastling;
    g.blackCastling = g.baseBlackCastling;
    g.lastIrreversiblePly = g.baseLastIrreversiblePly;
    g.sideToMove = g.baseSideToMove;
    g.plyCount = g.basePly;
    for (int i = g.basePly; i < plies; ++i) {
        const Move m = g.moves[i];
        const bool applied = applyGameMove(g, moveFrom(m), moveTo(m), PieceLetters[movePromotion(m)]);
        assert(applied);
        (void)applied;
    }
}

}  // namespace

void gameSetBoard(GameRecord& g, const int32_t board[64], int side) {
    for (int s = 0; s < 64; ++s) g.board[s] = g.startBoard[s] = board[s];
    g.epSquare = g.startEpSquare = NoSquare;
    // Both wings for both sides whatever the board holds: callers hand in the initial array.
    g.whiteCastling = g.startWhiteCastling = CastleKingSide | CastleQueenSide;
    g.blackCastling = g.startBlackCastling = CastleKingSide | CastleQueenSide;
    g.lastIrreversiblePly = g.startLastIrreversiblePly = 0;
    g.sideToMove = g.startSideToMove = side;
    g.plyCount = 0;
    g.droppedPlies = 0;
    g.keys[0] = gameBoardKey(g.board);
    g.engineSide = side ^ 1;
    keepAsBase(g);
}

void gameRestart(GameRecord& g) {
    std::memcpy(g.board, g.startBoard, sizeof g.board);
    g.epSquare = g.startEpSquare;
    g.whiteCastling = g.startWhiteCastling;
    g.blackCastling = g.startBlackCastling;
    g.lastIrreversiblePly = g.startLastIrreversiblePly;
    g.sideToMove = g.startSideToMove;
    g.plyCount = 0;
    g.droppedPlies = 0;
    g.keys[0] = gameBoardKey(g.board);
    g.engineSide = g.sideToMove ^ 1;
    keepAsBase(g);
}

void gameSetSide(GameRecord& g, int side) {
    // The moves before a change of the side to move no longer lead here: they stay for the
    // repetition test but cannot be taken back.
    if (side != g.sideToMove) {
        g.sideToMove = side;
        keepAsBase(g);
    }
    g.engineSide = side ^ 1;
}

void gameEngineTakesSide(GameRecord& g) { g.engineSide = g.sideToMove; }

namespace {

bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// Whether colour `by` attacks square s on a board of piece codes. A set-up position is checked
// before it becomes the search's Position, so this reads the board itself.
bool boardSquareAttacked(const int32_t board[64], int s, int by) {
    const int sign = by == White ? 1 : -1;
    const int file = fileOf(s), rank = rankOf(s);
    // The code at a square seen from `by`: its own pieces positive.
    auto own = [&](int f, int r) { return onBoard(f, r) ? board[makeSquare(f, r)] * sign : 0; };

    const int pawnRank = by == White ? rank - 1 : rank + 1;
    if (own(file - 1, pawnRank) == Pawn || own(file + 1, pawnRank) == Pawn) return true;
    static constexpr int KnightSteps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                              {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (const auto& k : KnightSteps)
        if (own(file + k[0], rank + k[1]) == Knight) return true;
    // Lines 0-3 are straight (rook, queen), 4-7 diagonal (bishop, queen); a king is one step.
    static constexpr int Lines[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int d = 0; d < 8; ++d) {
        const int slider = d < 4 ? Rook : Bishop;
        for (int step = 1; onBoard(file + Lines[d][0] * step, rank + Lines[d][1] * step); ++step) {
            const int code = own(file + Lines[d][0] * step, rank + Lines[d][1] * step);
            if (code == 0) continue;
            if (code == Queen || code == slider || (code == King && step == 1)) return true;
            break;
        }
    }
    return false;
}

}  // namespace

const char* positionRefusal(const int32_t board[64], int side) {
    int kings[2] = {0, 0}, kingSquare[2] = {NoSquare, NoSquare};
    bool pawnOnEdge = false;
    for (int s = 0; s < 64; ++s) {
        const int code = board[s];
        if (code == King || code == -King) {
            const int colour = code > 0 ? White : Black;
            ++kings[colour];
            kingSquare[colour] = s;
        }
        if ((code == Pawn || code == -Pawn) && (rankOf(s) == 0 || rankOf(s) == 7)) pawnOnEdge = true;
    }
    if (kings[White] != 1 || kings[Black] != 1) return "il faut un roi de chaque couleur";
    if (pawnOnEdge) return "un pion est sur la première ou la dernière rangée";
    const int w = kingSquare[White], b = kingSquare[Black];
    if (std::abs(fileOf(w) - fileOf(b)) <= 1 && std::abs(rankOf(w) - rankOf(b)) <= 1)
        return "les rois sont sur des cases voisines";
    if (boardSquareAttacked(board, kingSquare[side ^ 1], side))
        return "le camp qui n'a pas le trait est en échec";
    return nullptr;
}

void reportRefusedPosition(const char* reason) {
    // xboard shows a "tellusererror" line to the user; at the console it reads as it stands.
    std::printf("tellusererror Position refusée : %s\n", reason);
    std::fflush(stdout);
}

namespace {

// Square named by the second and third characters of an edit word, or -1.
int editSquare(const char* word) {
    if (word[1] < 'a' || word[1] > 'h') return -1;
    if (word[2] < '1' || word[2] > '8') return -1;
    return (word[1] - 'a') + (word[2] - '1') * 8;
}

}  // namespace

bool editBoard(GameRecord& g) {
    // The words edit a copy: a refused board leaves the game as it was.
    // The copy starts from the game's recorded start board; xboard sends "#" first anyway.
    int32_t board[64];
    std::memcpy(board, g.startBoard, sizeof board);
    int colour = White;
    char word[64];
    // The end of input closes the dialogue like ".".
    while (readToken(word, sizeof word) && word[0] != '.') {
        char c = char(std::tolower(static_cast<unsigned char>(word[0])));
        // "#" empties the board, "c" switches colour (White first), "Pe4" puts a man of the current
        // colour on e4, "xe4" empties e4; any other word is passed over.
        if (c == '#') {
            for (int s = 0; s < 64; ++s) board[s] = 0;
        } else if (c == 'c') {
            colour ^= 1;
        } else if (const char* p = c != '\0' ? std::strchr("pnbrqk", c) : nullptr) {
            int s = editSquare(word);  // word[1] may be the terminator: then word[2] is not read
            if (s >= 0) board[s] = colour == White ? int(p - "pnbrqk") + 1 : -(int(p - "pnbrqk") + 1);
        } else if (c == 'x') {
            int s = editSquare(word);
            if (s >= 0) board[s] = 0;
        }
    }
    // The side to move is the game's: xboard sets up Black to move with a move in force mode
    // or "black" before "edit".
    const int side = g.sideToMove;
    if (const char* reason = positionRefusal(board, side)) {
        reportRefusedPosition(reason);
        return false;
    }
    std::memcpy(g.startBoard, board, sizeof board);
    // An edited position has no castling rights and no en-passant square.
    g.startEpSquare = NoSquare;
    g.startWhiteCastling = g.startBlackCastling = 0;
    g.startSideToMove = side;
    gameRestart(g);
    loadGameIntoPosition(g);
    return true;
}

void gameMakeRoom(GameRecord& g) {
    if (g.plyCount + GameRoomPlies < MaxGamePlies) return;
    const int drop =
        std::clamp(std::max(g.lastIrreversiblePly, g.plyCount - (FiftyMovePlies + 2)), 0, g.plyCount);
    const int kept = g.plyCount - drop;
    // A base among the dropped plies moves to the first ply kept.
    if (g.basePly < drop) {
        const int now = g.plyCount;
        replayFromBase(g, drop);
        keepAsBase(g);
        replayFromBase(g, now);
    }
    std::memmove(g.moves, g.moves + drop, sizeof g.moves[0] * size_t(kept));
    std::memmove(g.keys, g.keys + drop, sizeof g.keys[0] * size_t(kept + 1));
    g.plyCount = kept;
    g.lastIrreversiblePly = std::max(0, g.lastIrreversiblePly - drop);
    g.basePly -= drop;
    g.baseLastIrreversiblePly = std::max(0, g.baseLastIrreversiblePly - drop);
    g.droppedPlies += drop;
}

bool gameTakeBack(GameRecord& g, int plies) {
    if (plies < 0 || g.plyCount - plies < g.basePly) return false;
    replayFromBase(g, g.plyCount - plies);
    return true;
}
