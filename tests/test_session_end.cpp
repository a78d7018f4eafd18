// The end of a session as a GUI brings it about: its end of the input pipe closed, the GUI
// killed (nobody reads the engine's output any more), SIGTERM. The engine runs as a separate
// process, in the middle of a search or of pondering, and must be gone soon after, by itself.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/engine_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// The engine answers in milliseconds; the bound leaves room for a loaded machine, and a fault
// (an engine that goes on searching for the minute it was given, or blocks) cannot meet it.
constexpr int ExitBoundSeconds = 10;

// A search of its own: a minute per move, so only the event under test can end it soon.
void startSearch(EngineSession& engine) {
    engine.send("temps_fixe 60\ne2e4\n");
    ASSERT_NE(engine.waitForLine(" 4 ", 30), "") << engine.transcript();
}

// Pondering: the engine moves at once and then thinks on the expected reply, which no clock
// stops.
void startPondering(EngineSession& engine) {
    engine.send("hard\nsd 3\ne2e4\n");
    ASSERT_NE(engine.waitForLine("Je suppose le coup : ", 30), "") << engine.transcript();
    ASSERT_NE(engine.waitForLine(" 4 ", 30), "") << engine.transcript();
}

// The engine started with these signals ignored and these at their default action.
EngineSetup signals(std::vector<int> ignored, std::vector<int> atDefault) {
    EngineSetup setup;
    setup.ignoredSignals = std::move(ignored);
    setup.defaultSignals = std::move(atDefault);
    return setup;
}

struct EndCase {
    const char* name;
    EngineSetup setup;
    std::function<void(EngineSession&)> start;
    std::function<void(EngineSession&)> end;
    int exitStatus;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class SessionEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(SessionEndTest, EngineLeavesSoon) {
    const EndCase& c = GetParam();
    EngineSession engine({}, makeTempDir(), c.setup);
    c.start(engine);
    if (HasFatalFailure()) return;
    const auto ended = Clock::now();
    c.end(engine);
    const int status = engine.waitForExit(ExitBoundSeconds + 5);
    const double took = std::chrono::duration<double>(Clock::now() - ended).count();
    EXPECT_EQ(status, c.exitStatus) << engine.transcript();
    EXPECT_LT(took, ExitBoundSeconds) << engine.transcript();
}

void closeInput(EngineSession& e) { e.closeInput(); }
void closeOutput(EngineSession& e) { e.closeOutput(); }
void terminate(EngineSession& e) { e.signal(SIGTERM); }

INSTANTIATE_TEST_SUITE_P(
    Events, SessionEndTest,
    ::testing::Values(
        EndCase{"InputClosedDuringSearch", {}, startSearch, closeInput, 0},
        EndCase{"InputClosedWhilePondering", {}, startPondering, closeInput, 0},
        // The GUI killed: no reader of the engine's output, its input still open. Without the
        // signal the engine writes into the void (with the default action it would die of it).
        EndCase{"OutputReaderGoneDuringSearch", signals({SIGPIPE}, {}), startSearch, closeOutput, 0},
        EndCase{"OutputReaderGoneWhilePondering", signals({SIGPIPE}, {}), startPondering, closeOutput, 0},
        EndCase{"OutputReaderGoneWithDefaultSigpipe", signals({}, {SIGPIPE}), startSearch, closeOutput, 0},
        EndCase{"TermDuringSearch", {}, startSearch, terminate, killedBySignal(SIGTERM)},
        // Started by a process that ignores SIGTERM (the disposition survives exec).
        EndCase{"TermIgnoredByTheParent", signals({SIGTERM}, {}), startSearch, terminate, killedBySignal(SIGTERM)},
        EndCase{"TermWhilePondering", signals({SIGTERM}, {}), startPondering, terminate, killedBySignal(SIGTERM)}),
    [](const ::testing::TestParamInfo<EndCase>& p) { return std::string(p.param.name); });

}  // namespace
