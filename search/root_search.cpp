#include "search/root_search.h"

#include <algorithm>
#include <cstring>

#include "book/opening_book.h"
#include "driver/engine_state.h"
#include "driver/game_end.h"
#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "position/attacks.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/signatures.h"
#include "search/alpha_beta.h"
#include "search/exchange.h"
#include "search/move_ordering.h"
#include "search/quiescence.h"
#include "search/root_state.h"
#include "search/search_output.h"
#include "search/search_state.h"
#include "search/time_control.h"
#include "search/transposition.h"

RootMove rootMoves[MaxRootMoves];
// -1 until the first root list is built: no search yet is not a side without moves.
int rootMoveCount = -1;

namespace {

constexpr int Infinity = 30001;
constexpr int AspirationMargin = 40;
constexpr int WideningMargin = 200;

// Game phase of the previous search; -1 before the first one.
int searchedPhase = -1;


inline void swapRoot(int a, int b) {
    std::swap(rootMoves[a], rootMoves[b]);
    std::swap(moveListStart[0][a], moveListStart[0][b]);
}

// Legal root moves, each valued by what the quiescence search and the exchanges say of it.
void buildRootList() {
    moveListStart[0] = moveStack;
    generateMoves(rootSide, 0);
    Move* list = moveListStart[0];
    const int generated = int(moveListStart[1] - list);
    int count = 0;
    for (int i = 0; i < generated && count < MaxRootMoves; ++i) {
        const Move m = list[i];
        makeMove(rootSide, 0, m);
        const bool legal = !isAttacked(kingSquareOf(rootSide), rootSide ^ 1);
        unmakeMove(rootSide, 0, m);
        if (!legal) continue;
        list[count] = m;
        rootMoves[count].move = m;
        ++count;
    }
    rootMoveCount = count;
    moveListStart[1] = list + count;

    const int opponent = rootSide ^ 1;
    for (int i = 0; i < count; ++i) {
        const Move m = list[i];
        makeMove(rootSide, 0, m);
        const int q = -quiescence(opponent, 1, -Infinity, Infinity, 0);
        Move* end = generateCaptures(1, opponent, moveListStart[1]);
        int opponentGain = 0;
        for (Move* c = moveListStart[1]; c < end; ++c)
            opponentGain = std::max(opponentGain, staticExchange(moveFrom(*c), moveTo(*c), opponent));
        unmakeMove(rootSide, 0, m);
        rootMoves[i].orderKey = q - opponentGain + staticExchange(moveFrom(m), moveTo(m), rootSide);
    }

    // Stable exchange sort: equal keys keep the generation order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < count; ++i) {
            if (rootMoves[i].orderKey < rootMoves[i + 1].orderKey) {
                swapRoot(i, i + 1);
                swapped = true;
            }
        }
    }
}

void clearRootPass() {
    for (int i = 0; i < rootMoveCount; ++i) rootMoves[i].searched = 0;
}

}  // namespace

void forgetEarlierSearches() {
    clearTranspositionTable();
    clearPawnHash();
    clearHistory();
    clearKillers();
    clearSearchState();
    searchedPhase = -1;
    lastMateScore = 0;
}

void rootToFront(int n) {
    if (n < 1 || n > rootMoveCount) return;
    const RootMove record = rootMoves[n - 1];
    const Move entry = moveListStart[0][n - 1];
    for (int i = n - 1; i > 0; --i) {
        rootMoves[i] = rootMoves[i - 1];
        moveListStart[0][i] = moveListStart[0][i - 1];
    }
    rootMoves[0] = record;
    moveListStart[0][0] = entry;
    rootMoves[0].searched = 1;
}

void sortRootMoves() {
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 1; i + 1 < rootMoveCount; ++i) {
            if (rootMoves[i].nodes < rootMoves[i + 1].nodes) {
                swapRoot(i, i + 1);
                swapped = true;
            }
        }
    }
}

void extendPvFromTable(int ply, int side) {
    SearchPly& root = searchStack[0];
    if (ply >= 32 || searchStack[ply].exitReason == ExitRepetition) return;
    Move move;
    if (ply == root.pvLength) {
        int score = 0, mateThreat = 0;
        Move tableMove = 0;
        if (probeTable(side, score, Infinity, tableMove, 0, ply, mateThreat) != ProbeExact) return;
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
    makeMove(side, ply, move);
    extendPvFromTable(ply + 1, side ^ 1);
    unmakeMove(side, ply, move);
}

int iterativeDeepening() {
    SearchPly& root = searchStack[0];

    lastCompletedDepth = 0;
    markSearchStart();
    allocateTime();
    stopSearch = 0;
    nodeCount = 0;

    lazyMargin = 200;
    const int pieceSquareSum = prepareEvaluation();

    if (int(gamePhase) != searchedPhase || engine.clearHashBeforeSearch) clearTranspositionTable();
    searchedPhase = int(gamePhase);
    ageTable();
    clearPawnHash();

    clearKillers();
    std::memset(previousPv, 0, sizeof previousPv);
    std::memset(rootMoves, 0, sizeof rootMoves);
    ageHistory();

    computePositionKey();
    buildRootList();
    stopSearch = 0;
    nodeCount = 0;

    // The line of this search only: a search that completes nothing falls back on the head of
    // the ordered root list below.
    root.pvLength = 0;

    if (!engine.ponderEnabled) checkGameEnd(0, 0, rootSide);
    if (rootMoveCount == 0) return -30000;

    Move forced = 0;
    if (engine.bookState >= 1 && engine.bookState <= 4) {
        forced = probeBook(rootSide);
        if (forced != 0) engine.bookState = 1;
        else ++engine.bookState;
    } else {
        ++engine.bookState;
    }
    if (forced == 0 && rootMoveCount == 1) forced = rootMoves[0].move;
    if (forced != 0) {
        root.pvLength = 1;
        root.pv[0] = forced;
        root.pv[1] = 0;
        return 0;
    }

    // The game ply count plus the search depth must stay inside the key list.
    const int depthLimit = std::min({engine.maxDepth, int(MaxPly), MaxGamePlies - historyPly});
    int alpha = -Infinity, beta = Infinity;
    int state = 0;
    computePositionKey();
    rootScore = previousIterationScore = (whiteMaterial - blackMaterial) + pieceSquareSum;
    iterationDepth = 1;
    searchStack[0].extFlags = 0;
    pollInterval = pollCountdown = 50000;

    while (!stopSearch && iterationDepth < depthLimit) {
        if (state == 0) {
            clearRootPass();
            searchStack[0].afterNull = 0;
            followPv = 1;
            firstMoveAlone = 1;
            fullRootWidth = 0;
            failLow = 0;
        }
        alphaBeta(rootSide, 8 * iterationDepth - 2, 0, alpha, beta, 0);
        const int s = rootScore;
        sortRootMoves();
        extendPvFromTable(0, rootSide);

        const bool failHigh = s >= beta;
        if (failHigh || s <= alpha) {
            followPv = 1;
            searchStack[0].afterNull = 0;
            if (failHigh) {
                fullRootWidth = 1;
                rootMoves[0].searched = 0;
            } else {
                firstMoveAlone = 1;
                failLow = 1;
                clearRootPass();
            }
            // First miss: widen the side that failed; second: open the window fully; a miss
            // with the window fully open is the score.
            if (state == 0) {
                if (failHigh) {
                    beta = std::min(s + WideningMargin, Infinity);
                } else {
                    beta = alpha + 1;
                    alpha = std::max(s - WideningMargin, -Infinity);
                }
                state = 1;
                continue;
            }
            if (state == 1) {
                alpha = -Infinity;
                beta = Infinity;
                state = 2;
                continue;
            }
        }

        extendPvFromTable(0, rootSide);
        printIterationLine(iterationDepth, s);
        alpha = std::max(s - AspirationMargin, -Infinity);
        beta = std::min(s + AspirationMargin, Infinity);
        for (int i = 0; i < MaxPly; ++i) previousPv[i] = i < iterationDepth ? root.pv[i] : 0;
        state = 0;
        lastCompletedDepth = iterationDepth;
        ++iterationDepth;
        rootScore = previousIterationScore = s;
        // A mate better than the one announced last time settles the move.
        if (s > 29800 && s > lastMateScore) break;
    }

    if (root.pvLength == 0) {
        root.pv[0] = rootMoves[0].move;
        root.pv[1] = 0;
        root.pvLength = 1;
    }
    if (rootScore > 29800) lastMateScore = rootScore;
    return rootScore;
}
