#include "search/search_state.h"

#include <cstring>

SearchPly searchStack[MaxPly];

uint64_t nodeCount;
int stopSearch;
int pollCountdown;
int pollInterval = 50000;
int followPv;
int iterationDepth;
int rootScore;
int previousIterationScore;
int fullRootWidth;
int firstMoveAlone;
int failLow;
Move previousPv[MaxPly];
int lastCompletedDepth;
int pondering;

void clearSearchState() {
    std::memset(searchStack, 0, sizeof searchStack);
    std::memset(previousPv, 0, sizeof previousPv);
    nodeCount = 0;
    stopSearch = 0;
    pollCountdown = pollInterval = 50000;
    followPv = 0;
    iterationDepth = 0;
    rootScore = previousIterationScore = 0;
    fullRootWidth = firstMoveAlone = failLow = 0;
    lastCompletedDepth = 0;
}
