#include "driver/game_end.h"

#include <cstdio>

#include "eval/evaluate.h"
#include "position/attacks.h"
#include "position/board.h"
#include "position/scores.h"
#include "search/root_state.h"

namespace {

// A result line of the protocol ("1-0 {White mates}"): the interface ends the game on it.
void announce(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

}  // namespace

int drawRuleCheck() {
    // More than 100 plies since the last capture, pawn move, castling or lost castling right.
    if (historyPly - repetitionLastIrreversiblePly > FiftyMovePlies) return 1;
    const int count = keyOccurrences<false>(historyPly);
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
    const int rule = drawRuleCheck();
    if (rule == 1)
        announce("1/2-1/2 {Drawn by 50-move rule}\n");
    else if (rule >= 3)
        announce("1/2-1/2 {Drawn by 3-fold repetition}\n");
}
