#include "driver/game_end.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "eval/evaluate.h"
#include "position/attacks.h"
#include "position/board.h"
#include "position/scores.h"
#include "position/types.h"
#include "search/root_state.h"

namespace {

// A result line of the protocol ("1-0 {White mates}"): the interface ends the game on it.
void announce(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

// Whether the position just before the last irreversible move held the castling rights the game
// holds now, so that a later position with its placement repeats it. The keys hold the placement
// alone: a king's or rook's move that ends a right leaves a placement that can come back with
// fewer rights (a capture or pawn move leaves none that can). The record's first position holds
// the start rights when nothing was dropped in front of it.
bool lastIrreversibleBeforeComparable(const GameRecord& g) {
    const int last = g.lastIrreversiblePly;
    if (last < 0) return false;
    if (last == 0 && g.droppedPlies == 0)
        return g.startWhiteCastling == g.whiteCastling && g.startBlackCastling == g.blackCastling &&
               g.startEpSquare == NoSquare;
    if (last >= g.plyCount) return false;
    const int mover = movePiece(g.moves[last]);
    return mover != King && mover != Rook;
}

// Whether the last irreversible move was a pawn's double step beside an enemy pawn, which could
// then take it en passant: the position right after it had a capture no later one has. Neither
// pawn has moved since (that would be a later irreversible move).
bool enPassantRightAfterLastIrreversible(const GameRecord& g) {
    const int last = g.lastIrreversiblePly;
    if (last < 0 || last >= g.plyCount) return false;
    const Move move = g.moves[last];
    const int to = moveTo(move);
    if (movePiece(move) != Pawn || std::abs(to - moveFrom(move)) != 16) return false;
    const int pawn = g.board[to];
    if (pawn != Pawn && pawn != -Pawn) return false;
    const int file = fileOf(to);
    return (file > 0 && g.board[to - 1] == -pawn) || (file < 7 && g.board[to + 1] == -pawn);
}

}  // namespace

int drawRuleCheck(const GameRecord& g) {
    const int now = std::min(g.plyCount, MaxGamePlies - 1), last = g.lastIrreversiblePly;
    // More than 100 plies since the last capture, pawn move, castling or lost castling right.
    if (now - last > FiftyMovePlies) return 1;
    // The same position: the same placement with the same side to move (every second key), the
    // same castling rights (all those after the last irreversible move share the present ones)
    // and the same en-passant capture. Claiming a repetition that does not hold loses the game.
    int lowest = lastIrreversibleBeforeComparable(g) ? last : last + 1;
    if (enPassantRightAfterLastIrreversible(g)) lowest = last + 2;
    int count = 0;
    for (int i = now; i >= lowest && i >= 0; i -= 2)
        if (g.keys[i] == g.keys[now]) ++count;
    return count >= 3 ? count : 0;
}

void checkGameEnd(int mode, int score, int side) {
    if (score == JustMatedScore) {
        announce(side == White ? "1-0 {White mates}\n" : "0-1 {Black mates}\n");
        return;
    }
    // The side has no move: mated if in check, else stalemate.
    if ((mode == 1 && score == -MateScore) || rootState.moveCount == 0) {
        if (isAttacked(kingSquareOf(side), side ^ 1))
            announce(side == White ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
        else
            announce("1/2-1/2 {stalemate}\n");
        return;
    }
    // Right after the search only the lack of a move matters; the draw rules wait for our move.
    if (mode != 1) return;
    // Only with no pawns left can the material be too small to mate.
    if (pos.whitePawns == 0 && pos.blackPawns == 0 && isInsufficientMaterial()) {
        announce("1/2-1/2 {Insufficient material}\n");
        return;
    }
    const int rule = drawRuleCheck(game);
    if (rule == 1)
        announce("1/2-1/2 {Drawn by 50-move rule}\n");
    else if (rule >= 3)
        announce("1/2-1/2 {Drawn by 3-fold repetition}\n");
}
