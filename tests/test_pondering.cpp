// Words typed while the engine searches, and thinking on the opponent's time, driven through
// a pipe as a GUI drives the engine.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include "support/engine_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// Depth of a thinking line ("depth score seconds nodes moves..."), -1 for any other line.
int thinkingDepth(const std::string& line) {
    int depth, score, seconds;
    long nodes;
    return std::sscanf(line.c_str(), "%d %d %d %ld", &depth, &score, &seconds, &nodes) == 4 ? depth : -1;
}

// "N. ... move": the engine's own move.
bool isEngineMoveLine(const std::string& line) {
    int number;
    char move[16];
    char rest;
    return std::sscanf(line.c_str(), "%d. ... %15s%c", &number, move, &rest) == 2;
}

// Next thinking line, or "" when none comes in time.
std::string waitForThinking(EngineSession& engine, int timeoutSeconds = 30) {
    auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    while (Clock::now() < deadline) {
        std::string line = engine.waitForLine("", timeoutSeconds);
        if (line.empty() && Clock::now() >= deadline) break;
        if (thinkingDepth(line) >= 0) return line;
    }
    return "";
}

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

TEST(InputDuringSearch, QuestionMarkPlaysTheBestMoveSoFar) {
    EngineSession engine({}, makeTempDir());
    engine.send("temps_fixe 60\ne2e4\n");
    ASSERT_NE(waitForThinking(engine), "");
    const double asked = engine.processorSeconds();
    engine.send("?\n");
    std::string move = engine.waitForLine(". ... ", 60);
    ASSERT_TRUE(isEngineMoveLine(move)) << engine.transcript();
    // The search stops at its next look at the input, a few milliseconds of its own time later:
    // far below the 60 seconds the move was allowed, however busy the machine.
    EXPECT_LT(engine.processorSeconds() - asked, 5.0) << engine.transcript();
}

TEST(InputDuringSearch, QuitEndsTheProcessAtOnce) {
    EngineSession engine({}, makeTempDir());
    engine.send("temps_fixe 60\ne2e4\n");
    ASSERT_NE(waitForThinking(engine), "");
    engine.send("quit\n");
    EXPECT_EQ(engine.waitForExit(20), 0);
    EXPECT_EQ(engine.transcript().find(". ... "), std::string::npos);
}

TEST(InputDuringSearch, TimeSetsTheClockAndTheSearchGoesOn) {
    EngineSession engine({}, makeTempDir());
    auto start = Clock::now();
    engine.send("temps_fixe 3\ne2e4\n");
    ASSERT_NE(waitForThinking(engine), "");
    const auto clockSet = Clock::now();
    engine.send("time 6000\n");
    ASSERT_NE(engine.waitForLine(". ... ", 30), "") << engine.transcript();
    // A fixed three seconds per move: a search stopped by the word would have moved at once.
    EXPECT_GE(secondsSince(start), 1.5);
    // The move's whole seconds come off the 60, at most what the test saw pass (however long a
    // busy machine made it).
    const int passed = int(secondsSince(clockSet)) + 1;
    engine.send("horloge\n");
    std::string clock = engine.waitForLine("Temps restant", 10);
    int seconds = -1;
    ASSERT_EQ(std::sscanf(clock.c_str(), "Temps restant : %*d:%*d:%*d (%d)", &seconds), 1) << clock;
    EXPECT_GE(seconds, 60 - passed);
    EXPECT_LE(seconds, 60);
}

// The engine moves, predicts a reply and ponders on it; the test answers with a move chosen
// from the prediction and sees whether the search went on (a hit) or started afresh.
struct PonderCase {
    const char* name;
    std::string setup;
    std::function<std::string(const std::string& predicted)> reply;
    bool hit;
};

void PrintTo(const PonderCase& c, std::ostream* os) { *os << c.name; }

class PonderTest : public ::testing::TestWithParam<PonderCase> {};

// The predicted move as the engine writes it, turned into protocol form.
std::string coordinates(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != 'x' && c != '+') out += c;
    return out;
}

TEST_P(PonderTest, HitContinuesMissStartsAgain) {
    const PonderCase& c = GetParam();
    EngineSession engine({}, makeTempDir());
    engine.send(c.setup);
    ASSERT_NE(engine.waitForLine(". ... ", 60), "") << engine.transcript();
    std::string guess = engine.waitForLine("Je suppose le coup : ", 30);
    ASSERT_NE(guess, "") << engine.transcript();
    std::string predicted = coordinates(guess.substr(std::string("Je suppose le coup : ").size()));
    std::string answer = c.reply(predicted);
    engine.send(answer + "\n");
    ASSERT_NE(engine.waitForLine(". " + answer, 20), "") << engine.transcript();  // the echo
    std::string move = engine.waitForLine(". ... ", 60);
    ASSERT_TRUE(isEngineMoveLine(move)) << engine.transcript();
    bool freshSearch = false;
    for (const std::string& line : engine.skippedLines()) freshSearch |= thinkingDepth(line) == 1;
    EXPECT_EQ(!freshSearch, c.hit) << engine.transcript();
}

INSTANTIATE_TEST_SUITE_P(
    Replies, PonderTest,
    ::testing::Values(
        PonderCase{"PredictedReplyIsAHit", "hard\ntemps_fixe 2\ngo\n", [](const std::string& p) { return p; },
                   true},
        PonderCase{"OtherReplyIsAMiss", "hard\ntemps_fixe 2\ngo\n",
                   [](const std::string& p) { return std::string(p == "d7d5" ? "g8f6" : "d7d5"); }, false},
        PonderCase{"LowerCasePromotionLetterMatches",
                   "hard\ntemps_fixe 2\nsetboard 8/4P2k/8/8/8/8/8/K7 b - - 0 1\ngo\n",
                   [](const std::string&) { return std::string("e7e8q"); }, true},
        PonderCase{"UpperCasePromotionLetterDoesNot",
                   "hard\ntemps_fixe 2\nsetboard 8/4P2k/8/8/8/8/8/K7 b - - 0 1\ngo\n",
                   [](const std::string&) { return std::string("e7e8Q"); }, false}),
    [](const ::testing::TestParamInfo<PonderCase>& p) { return std::string(p.param.name); });

// The predicted move as the engine announces it, in protocol form ("" when none comes).
std::string waitForPrediction(EngineSession& engine) {
    std::string guess = engine.waitForLine("Je suppose le coup : ", 30);
    return guess.empty() ? "" : coordinates(guess.substr(std::string("Je suppose le coup : ").size()));
}

int engineMoveCount(const std::string& transcript) {
    int count = 0;
    for (const std::string& line : splitLines(transcript)) count += isEngineMoveLine(line);
    return count;
}

// "sd" gives each move 10000 seconds: after a hit, only the depth limit can end the search,
// so the hit must bring it back (pondering searches without one).
TEST(PonderDepthLimit, HitKeepsTheDepthLimit) {
    EngineSession engine({}, makeTempDir());
    engine.send("hard\nsd 4\ne2e4\n");
    ASSERT_NE(engine.waitForLine(". ... ", 60), "") << engine.transcript();
    const std::string predicted = waitForPrediction(engine);
    ASSERT_NE(predicted, "") << engine.transcript();
    engine.send(predicted + "\n");
    EXPECT_TRUE(isEngineMoveLine(engine.waitForLine(". ... ", 60))) << engine.transcript();
}

// A move the opponent cannot make, typed while the engine ponders, is refused; the ponder
// search and the game go on as they were, and the real move is then answered once.
TEST(PonderIllegalMove, LeavesThePonderSearchAndTheGame) {
    EngineSession engine({}, makeTempDir());
    engine.send("hard\nsd 3\ne2e4\n");
    ASSERT_NE(engine.waitForLine(". ... ", 60), "") << engine.transcript();
    const std::string predicted = waitForPrediction(engine);
    ASSERT_NE(predicted, "") << engine.transcript();
    for (const char* wrong : {"a3a4", "e2e4", "e7e5", "e1e3"}) {
        engine.send(std::string(wrong) + "\n");
        ASSERT_NE(engine.waitForLine(std::string("Illegal move: ") + wrong, 20), "") << engine.transcript();
    }
    EXPECT_EQ(engineMoveCount(engine.transcript()), 1) << engine.transcript();
    engine.send(predicted + "\n");
    ASSERT_NE(engine.waitForLine("2. " + predicted, 20), "") << engine.transcript();
    ASSERT_TRUE(isEngineMoveLine(engine.waitForLine(". ... ", 60))) << engine.transcript();
    bool freshSearch = false;
    for (const std::string& line : engine.skippedLines()) freshSearch |= thinkingDepth(line) == 1;
    EXPECT_FALSE(freshSearch) << engine.transcript();  // the ponder search went on: a hit
    EXPECT_EQ(engineMoveCount(engine.transcript()), 2) << engine.transcript();
}

}  // namespace
