// The end of a session as a GUI brings it about: its end of the input pipe closed, the GUI
// killed (nobody reads the engine's output any more), SIGTERM. The engine runs as a separate
// process, in the middle of a search or of pondering, and must be gone soon after, by itself.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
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
        EndCase{"TermIgnoredByTheParent", signals({SIGTERM}, {}), startSearch, terminate,
                killedBySignal(SIGTERM)},
        EndCase{"TermWhilePondering", signals({SIGTERM}, {}), startPondering, terminate,
                killedBySignal(SIGTERM)}),
    [](const ::testing::TestParamInfo<EndCase>& p) { return std::string(p.param.name); });

// The end of the input, or "quit", inside a command: its arguments, a dialogue, a question.
// The engine reads no further, says no word more (no next prompt, no answer to a command it
// could not finish) and ends with status 0.
struct InputEndCase {
    const char* name;
    std::string input;
    std::string after;  // everything printed after the start-up lines
};

void PrintTo(const InputEndCase& c, std::ostream* os) { *os << c.name; }

const std::string Banner = "/**************/\n/* Torvik 4.6 */\n/**************/\n\n";
const std::string Promotion = "Promotion en n, b, r, q ? : ";
const std::string TimeControlMenu =
    "0 : Annulation commande\n1 : Cadence KO\n2 : Un contrôle de temps\n"
    "3 : Deux contrôles de temps (troisieme semblable au deuxieme)\n4 : Temps incrément\n"
    "5 : Temps opérateur\n6 : Cadence Championnat du Monde Paris 1997\n\n";

class InputEndTest : public ::testing::TestWithParam<InputEndCase> {};

TEST_P(InputEndTest, NothingMoreIsSaid) {
    const InputEndCase& c = GetParam();
    const std::string dir = makeTempDir();
    const EngineRun run = runEngine(c.input, {}, dir);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, Banner + "ERREUR : Bibliothèque d'ouverture (" + dir + ")\n" + c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Places, InputEndTest,
    ::testing::Values(
        InputEndCase{"CommandArguments", "level 40 5", ""},
        InputEndCase{"ResultComment", "result 1-0 {White mates", ""},
        InputEndCase{"TimeControlDialogue", "temps 3 40 5",
                     TimeControlMenu + "Nombre de coups : Temps : Nombre de coups : "},
        InputEndCase{"ProblemPrompts", "probleme p.epd", "Nom du fichier fen :Numero du probleme :"},
        // The builder says it gave up for want of a number, as for any other answer.
        InputEndCase{"BuilderPrompts", "encyclopedie parties.pgn 20",
                     "N : Profondeur fixe (0) Relatif ECO (1) : \nERREUR : un nombre est attendu, "
                     "encyclopédie abandonnée\n"},
        InputEndCase{"PromotionQuestion", "setboard 4k3/P7/8/8/8/8/8/4K3 w - - 0 1\nforce\na7a8\nx\n",
                     "1. a7a8\n" + Promotion + Promotion},
        // The end of input closes the edit dialogue as "." does: the board is judged.
        InputEndCase{"EditDialogue", "edit\n#\nKe1\n",
                     "tellusererror Position refusée : il faut un roi de chaque couleur\n"},
        InputEndCase{"SetboardLine", "setboard",
                     "tellusererror Position refusée : le camp au trait manque\n"},
        InputEndCase{"Quit", "quit\nfoo\n", ""}, InputEndCase{"Quitte", "quitte\nfoo\n", ""}),
    [](const ::testing::TestParamInfo<InputEndCase>& p) { return std::string(p.param.name); });

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// During a search the words wait until the search polls the input (every 50,000 nodes, so
// these searches always reach it): the end of input there, or inside the argument of a word
// read there, or "quit", stops the search with no move played, and nothing more is read.
TEST(InputEndDuringSearch, NoMoveIsPlayed) {
    for (const char* input :
         {"sd 30\ne2e4\n", "sd 30\ne2e4\ntime", "sd 30\ne2e4\ntr", "sd 30\ne2e4\nquit\nfoo\n"}) {
        SCOPED_TRACE(input);
        const EngineRun run = runEngine(input, {}, makeTempDir());
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_NE(run.output.find("1. e2e4\n"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(". ... "), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
    }
    // Pondering: the engine's own move, then the ponder search that the end of input stops.
    const EngineRun run = runEngine("hard\nsd 4\ne2e4\n", {}, makeTempDir());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(countOf(run.output, ". ... "), 1) << run.output;
    EXPECT_NE(run.output.find("Je suppose le coup : "), std::string::npos) << run.output;
}

// The diagram mode on a closed input: the problem's search polls, finds the end of the input
// and the session ends there (status 0, no move), as in any other search.
TEST(InputEndDuringSearch, DiagramModeEndsWithTheInput) {
    const std::string dir = makeTempDir();
    std::ofstream(dir + "/EPD2DIAG.epd") << "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n";
    const EngineRun run = runEngine("", {"EPD2DIAG.EPD"}, dir);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output.find(". ... "), std::string::npos) << run.output;
}

}  // namespace
