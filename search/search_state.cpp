#include "search/search_state.h"

#include <cstring>

#include "eval/evaluate.h"

SearchPly searchStack[MaxPly];

SearchState searchState;

void clearSearchState() {
    std::memset(searchStack, 0, sizeof searchStack);
    std::memset(searchState.previousPv, 0, sizeof searchState.previousPv);
    searchState.nodeCount = 0;
    searchState.stopSearch = 0;
    searchState.pollCountdown = searchState.pollInterval = 50000;
    searchState.followPv = 0;
    searchState.iterationDepth = 0;
    searchState.rootScore = searchState.previousIterationScore = 0;
    searchState.fullRootWidth = searchState.firstMoveAlone = searchState.failLow = 0;
    searchState.lastCompletedDepth = 0;
    searchState.lazyMargin = StartLazyMargin;
}
