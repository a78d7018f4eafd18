#include "search/root_search.h"

#include <algorithm>
#include <cstring>

#include "book/opening_book.h"
#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "position/attacks.h"
#include "position/makemove.h"
#include "position/movegen.h"
#include "position/scores.h"
#include "position/signatures.h"
#include "search/alpha_beta.h"
#include "search/exchange.h"
#include "search/margins.h"
#include "search/move_ordering.h"
#include "search/quiescence.h"
#include "search/root_state.h"
#include "search/search_limits.h"
#include "search/search_output.h"
#include "search/search_state.h"
#include "search/time_control.h"
#include "search/transposition.h"

namespace {

// Game phase of the previous search; -1 before the first one.
int searchedPhase = -1;

// Legal root moves, each valued by what the quiescence search and the exchanges say of it.
void buildRootList() {
    resetMoveStack();
    const int count = generateLegalMoves(rootSide, 0);  // never more than MaxRootMoves
    const Move* list = moveListStart[0];
    for (int i = 0; i < count; ++i) rootState.moves[i].move = list[i];
    rootState.moveCount = count;

    const int opponent = rootSide ^ 1;
    for (int i = 0; i < count; ++i) {
        const Move m = list[i];
        makeMove(rootSide, 0, m);
        // Order key: what the quiescence search says after the move, less the opponent's best exchange
        // there, plus what the move itself wins by exchange.
        const int q = -quiescence(opponent, 1, -ScoreInfinity, ScoreInfinity, 0);
        Move* end = generateCaptures(1, opponent, moveListStart[1]);
        int opponentGain = 0;
        for (Move* c = moveListStart[1]; c < end; ++c)
            opponentGain = std::max(opponentGain, staticExchange(moveFrom(*c), moveTo(*c), opponent));
        unmakeMove(rootSide, 0, m);
        rootState.moves[i].orderKey = q - opponentGain + staticExchange(moveFrom(m), moveTo(m), rootSide);
    }

    sortRootMovesByKey();
}

// The book is asked until four searches in a row find nothing in it; a hit starts the count
// again ("new" does too).
Move bookMove() {
    if (searchLimits.bookState >= 1 && searchLimits.bookState <= 4) {
        const Move m = probeBook(rootSide);
        searchLimits.bookState = m != 0 ? 1 : searchLimits.bookState + 1;
        return m;
    }
    ++searchLimits.bookState;
    return 0;
}

void clearRootPass() {
    for (int i = 0; i < rootState.moveCount; ++i) rootState.moves[i].searched = 0;
}

}  // namespace

RootMoveStart startRootMove(int index) {
    RootMove& record = rootState.moves[index];
    if (record.searched) return RootMoveStart::Searched;
    record.searched = 1;
    record.nodes = 0;
    return rootTimeUp() ? RootMoveStart::TimeUp : RootMoveStart::Search;
}

bool rootTimeUp() {
    if (!timeUp(1)) return false;
    searchState.stopSearch = 1;
    return true;
}

void finishRootMove(int index, uint64_t nodesBefore) {
    rootState.moves[index].nodes = uint32_t(searchState.nodeCount - nodesBefore);
}

void newBestRootMove(int legal, int score) {
    searchState.rootScore = score;
    rootToFront(legal);
    extendPvFromTable(0, rootSide);
    printRootLine(searchState.iterationDepth, score);
}

void forgetEarlierSearches() {
    clearTranspositionTable();
    clearPawnHash();
    clearHistory();
    clearKillers();
    clearSearchState();
    searchedPhase = -1;
    rootState.lastMateScore = 0;
}

namespace {

// A new search: the clock, the evaluation's root, the tables aged (cleared at a new game phase),
// killers and history, then the ordered list of legal root moves. Returns the piece-square sum
// of the position, for the score before any iteration.
int prepareSearch() {
    searchState.lastCompletedDepth = 0;
    markSearchStart();
    allocateTime();
    searchState.stopSearch = 0;
    searchState.abandoned = 0;
    searchState.nodeCount = 0;

    searchState.lazyMargin = StartLazyMargin;
    const int pieceSquareSum = prepareEvaluation();

    if (int(evalRoot.gamePhase) != searchedPhase || searchLimits.clearHashBeforeSearch)
        clearTranspositionTable();
    searchedPhase = int(evalRoot.gamePhase);
    ageTable();
    clearPawnHash();

    clearKillers();
    std::memset(searchState.previousPv, 0, sizeof searchState.previousPv);
    std::memset(rootState.moves, 0, sizeof rootState.moves);
    ageHistory();

    computePositionKey();
    buildRootList();
    searchState.stopSearch = 0;
    searchState.nodeCount = 0;
    return pieceSquareSum;
}

// A book move, or the only legal one, is played without a search; an analysis searches whatever
// the book or the move count says. 0 when the position must be searched.
Move forcedAnswer() {
    if (searchLimits.analysing) return 0;
    const Move book = bookMove();
    if (book != 0) return book;
    return rootState.moveCount == 1 ? rootState.moves[0].move : 0;
}

// The root's window: aspiration around the last score, then widened on the side that failed,
// then fully open; a miss of the open window is the score.
enum class Window { Aspiration, Widened, Open };

}  // namespace

int iterativeDeepening() {
    SearchPly& root = searchStack[0];
    const int pieceSquareSum = prepareSearch();

    // The line of this search only: a search that completes nothing falls back on the head of
    // the ordered root list below.
    root.pvLength = 0;

    // No legal move: the driver announces the mate or stalemate.
    if (rootState.moveCount == 0) return -MateScore;

    // Played without a search, scored 0.
    if (const Move forced = forcedAnswer(); forced != 0) {
        root.pvLength = 1;
        root.pv[0] = forced;
        root.pv[1] = 0;
        return 0;
    }

    // The game ply count plus the search depth must stay inside the key list. The depth
    // setting is read at every iteration: a ponder hit brings the engine's own back.
    const int depthCap = std::min(int(MaxPly), MaxGamePlies - historyPly);
    int alpha = -ScoreInfinity, beta = ScoreInfinity;
    Window window = Window::Aspiration;
    computePositionKey();
    // Until an iteration says better, the score is the material and piece-square balance, for
    // the side to move like every score.
    const int whiteBalance = (whiteMaterial - blackMaterial) + pieceSquareSum;
    searchState.rootScore = searchState.previousIterationScore =
        rootSide == White ? whiteBalance : -whiteBalance;
    searchState.iterationDepth = 1;
    searchStack[0].extFlags = 0;
    searchState.pollInterval = searchState.pollCountdown = clockPollInterval();

    while (!searchState.stopSearch &&
           searchState.iterationDepth < std::min(searchLimits.maxDepth, depthCap)) {
        // A new pass over the root moves; a re-search after a miss goes on with the moves left.
        if (window == Window::Aspiration) {
            clearRootPass();
            searchStack[0].afterNull = 0;
            searchState.followPv = 1;
            searchState.firstMoveAlone = 1;
            searchState.fullRootWidth = 0;
            searchState.failLow = 0;
        }
        alphaBeta(rootSide, searchState.iterationDepth * OnePly - RootDepthShortfall, 0, alpha, beta, 0);
        const int s = searchState.rootScore;
        sortRootMoves();
        extendPvFromTable(0, rootSide);

        const bool failHigh = s >= beta;
        if ((failHigh || s <= alpha) && window != Window::Open) {
            searchState.followPv = 1;
            searchStack[0].afterNull = 0;
            if (failHigh) {
                searchState.fullRootWidth = 1;
                rootState.moves[0].searched = 0;
            } else {
                searchState.firstMoveAlone = 1;
                searchState.failLow = 1;
                clearRootPass();
            }
            if (window == Window::Aspiration) {
                if (failHigh) {
                    beta = std::min(s + WideningMargin, ScoreInfinity);
                } else {
                    beta = alpha + 1;
                    alpha = std::max(s - WideningMargin, -ScoreInfinity);
                }
                window = Window::Widened;
            } else {
                alpha = -ScoreInfinity;
                beta = ScoreInfinity;
                window = Window::Open;
            }
            continue;
        }

        extendPvFromTable(0, rootSide);
        printIterationLine(searchState.iterationDepth, s);
        alpha = std::max(s - AspirationMargin, -ScoreInfinity);
        beta = std::min(s + AspirationMargin, ScoreInfinity);
        for (int i = 0; i < MaxPly; ++i)
            searchState.previousPv[i] = i < searchState.iterationDepth ? root.pv[i] : 0;
        window = Window::Aspiration;
        searchState.lastCompletedDepth = searchState.iterationDepth;
        ++searchState.iterationDepth;
        searchState.rootScore = searchState.previousIterationScore = s;
        if (searchLimits.analysing) continue;
        rootState.engineScore = s;
        rootState.engineScoreKnown = 1;
        // A mate better than the one announced last time settles the move.
        if (s > MateBound && s > rootState.lastMateScore) break;
    }

    if (root.pvLength == 0) {
        root.pv[0] = rootState.moves[0].move;
        root.pv[1] = 0;
        root.pvLength = 1;
    }
    if (searchState.rootScore > MateBound && !searchLimits.analysing)
        rootState.lastMateScore = searchState.rootScore;
    return searchState.rootScore;
}
