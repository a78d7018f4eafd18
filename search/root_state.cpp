#include "search/root_state.h"

#include <utility>

#include "position/makemove.h"
#include "position/movegen.h"
#include "position/scores.h"
#include "search/move_ordering.h"
#include "search/search_limits.h"
#include "search/search_state.h"
#include "search/transposition.h"

RootState rootState;

namespace {

// A record and its entry of the ply-0 list move together: record k belongs to entry k.
inline void swapRoot(int a, int b) {
    std::swap(rootState.moves[a], rootState.moves[b]);
    std::swap(moveListStart[0][a], moveListStart[0][b]);
}

// Stable exchange sort of records first .. end (with their list entries), largest key first.
template <class Key>
void sortRootRecords(int first, Key key) {
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = first; i + 1 < rootState.moveCount; ++i) {
            // Strictly less: equal keys never swap, which keeps their order and lets the loop end.
            if (key(rootState.moves[i]) < key(rootState.moves[i + 1])) {
                swapRoot(i, i + 1);
                swapped = true;
            }
        }
    }
}

}  // namespace

GameMemory gameMemory() { return GameMemory{searchLimits.bookState, rootState.lastMateScore}; }

void restoreGameMemory(const GameMemory& memory) {
    searchLimits.bookState = memory.bookState;
    rootState.lastMateScore = memory.lastMateScore;
}

void forgetPreviousGame() {
    rootState.lastMateScore = 0;
    rootState.engineScoreKnown = 0;
}

void rootToFront(int n) {
    if (n < 1 || n > rootState.moveCount) return;
    const RootMove record = rootState.moves[n - 1];
    const Move entry = moveListStart[0][n - 1];
    // With n = 3, A B C D becomes C A B D: the others keep their order.
    for (int i = n - 1; i > 0; --i) {
        rootState.moves[i] = rootState.moves[i - 1];
        moveListStart[0][i] = moveListStart[0][i - 1];
    }
    rootState.moves[0] = record;
    moveListStart[0][0] = entry;
    rootState.moves[0].searched = 1;
}

void sortRootMovesByKey() {
    sortRootRecords(0, [](const RootMove& r) { return r.orderKey; });
}

void sortRootMoves() {
    sortRootRecords(1, [](const RootMove& r) { return r.nodes; });
}

void extendPvFromTable(int ply, int side) {
    SearchPly& root = searchStack[0];
    // The cap of 32 plies also ends a line whose table moves go round in a cycle.
    if (ply >= 32 || searchStack[ply].exitReason == ExitRepetition) return;
    Move move;
    // At the end of the known line a table move is needed; before it the stored move is only
    // checked and replayed.
    if (ply == root.pvLength) {
        int score = 0, mateThreat = 0;
        Move tableMove = 0;
        if (probeTable(side, score, ScoreInfinity, tableMove, 0, ply, mateThreat) != ProbeExact) return;
        if (!isMoveValid(ply, side, tableMove)) return;
        move = tableMove;
        root.pv[ply] = move;
        root.pvLength = ply + 1;
        searchStack[ply + 1].exitReason = ExitTable;
        root.pv[ply + 1] = 0;
    } else {
        move = root.pv[ply];
        if (!isMoveValid(ply, side, move)) return;
    }
    // The next probe needs the position after this move; each level takes its own move back.
    makeMove(side, ply, move);
    extendPvFromTable(ply + 1, side ^ 1);
    unmakeMove(side, ply, move);
}
