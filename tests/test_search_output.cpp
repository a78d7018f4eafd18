/*
 * Checks the text that printRootLine and printIterationLine write for a search line. Each test
 * fills the global search state and the root line of searchStack, then printedAfter moves the
 * timer's start back and captures what one call prints. The two printers must agree except while
 * pondering, when only the iteration line appears.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "position/types.h"
#include "search/search_output.h"
#include "search/search_state.h"
#include "search/time_control.h"
#include "support/capture_output.h"

namespace {

// Squares count from a1 = 0 along the ranks: e2 is 4 + 8 * 1 = 12.
const Move E2E4 = makeMoveWord(12, 28, 1);
const Move E7E5 = makeMoveWord(52, 36, 1);

void setRootLine(const Move* moves, int length) {
    // Entries past length keep their old moves, so the empty-line case also proves that printing
    // stops at pvLength.
    for (int i = 0; i < length; ++i) searchStack[0].pv[i] = moves[i];
    searchStack[0].pvLength = length;
}

// Output of one call with the start mark `elapsed` seconds (and a half) back.
template <typename Print>
std::string printedAfter(int elapsed, Print print) {
    // For 3 seconds the mark lies 3500 ms back, so a delay under 500 ms still prints 3.
    moveTimer.searchStartTick = tickMilliseconds() - 1000 * uint64_t(elapsed) - 500;
    StdoutCapture capture;
    print();
    return capture.text();
}

TEST(SearchOutput, ThinkingLineFormat) {
    struct Case {
        const char* what;
        int depth, score, elapsed;
        uint64_t nodes;
        int length;
        Move line[2];
        const char* expected;
    };
    const Case cases[] = {
        {"two-move line", 7, 35, 3, 12345, 2, {E2E4, E7E5}, " 7 35 3    12345 e2e4 e7e5\n"},
        {"empty line ends after the nodes", 7, 35, 3, 12345, 0, {}, " 7 35 3    12345\n"},
        {"being mated, wide node count",
         12,
         -29995,
         140,
         123456789,
         1,
         {E7E5},
         "12 -29995 140 123456789 e7e5\n"},
        {"mate found, nothing yet", 1, 29999, 0, 0, 1, {E2E4}, " 1 29999 0        0 e2e4\n"},
    };
    searchState.pondering = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        searchState.nodeCount = c.nodes;
        setRootLine(c.line, c.length);
        EXPECT_EQ(printedAfter(c.elapsed, [&] { printRootLine(c.depth, c.score); }), c.expected);
        EXPECT_EQ(printedAfter(c.elapsed, [&] { printIterationLine(c.depth, c.score); }), c.expected);
    }
}

TEST(SearchOutput, PonderingShowsOnlyCompletedIterations) {
    searchState.nodeCount = 500;
    setRootLine(&E2E4, 1);
    searchState.pondering = 1;
    EXPECT_EQ(printedAfter(2, [] { printRootLine(4, -12); }), "");
    EXPECT_EQ(printedAfter(2, [] { printIterationLine(4, -12); }), " 4 -12 2      500 e2e4\n");
    // The flag is global and would otherwise stay set for later tests.
    searchState.pondering = 0;
}

}  // namespace
