// "probleme FILE N" and the one-shot diagram mode, through the engine process.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/book_files.h"
#include "support/engine_process.h"

namespace {

// Black mates with Ra1, White mates with Ra8.
const char* const BlackMates = "r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1";
const char* const WhiteMates = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";

std::string problemDir() {
    const std::string dir = makeTempDir();
    std::ofstream(dir + "/deux.epd") << BlackMates << " bm Ra1#;\n" << WhiteMates << " bm Ra8#;\n";
    // A first line far beyond the 199 characters read still counts as one line.
    std::ofstream(dir + "/long.epd") << std::string(500, 'x') << "\n" << WhiteMates << "\n";
    std::ofstream(dir + "/vide.epd");
    std::ofstream(dir + "/crlf.epd") << WhiteMates << "\r\n";
    return dir;
}

struct ProblemCase {
    const char* name;
    const char* command;
    const char* expected;  // a piece of the output ("" when nothing more is expected)
    bool moves;            // the engine plays a move
    const char* move;      // the move, when it is known
};

void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }

class Problem : public ::testing::TestWithParam<ProblemCase> {};

}  // namespace

TEST_P(Problem, SetsUpTheLineAndMoves) {
    const ProblemCase& c = GetParam();
    const std::string dir = problemDir();
    EngineRun run = runEngine(std::string("niveau 4\n") + c.command + "\n", {}, dir, 60);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find(std::string("Nom du fichier fen :Numero du probleme :") + c.expected),
              std::string::npos)
        << run.output;
    const size_t moveLine = run.output.find(". ... ");
    EXPECT_EQ(moveLine != std::string::npos, c.moves) << run.output;
    if (c.moves && *c.move) {
        EXPECT_EQ(run.output.substr(moveLine + 6, 4), c.move) << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, Problem,
    ::testing::Values(
        ProblemCase{"FirstLine", "probleme deux.epd 1", "", true, "a8a1"},
        ProblemCase{"SecondLine", "probleme deux.epd 2", "", true, "a1a8"},
        ProblemCase{"PastTheEndGivesTheLastLine", "probleme deux.epd 3", "", true, "a1a8"},
        ProblemCase{"LongLineCountsAsOne", "probleme long.epd 2", "", true, "a1a8"},
        ProblemCase{"WindowsLineEnd", "probleme crlf.epd 1", "", true, "a1a8"},
        ProblemCase{"NumberZeroRefused", "probleme deux.epd 0", "Numero de probleme invalide : 0\n", false,
                    ""},
        ProblemCase{"NegativeNumberRefused", "probleme deux.epd -2", "Numero de probleme invalide : -2\n",
                    false, ""},
        ProblemCase{"NotANumberRefused", "probleme deux.epd deux",
                    "Numero de probleme invalide : 0\nError (unknown command) : deux\n", false, ""},
        // As the engine does at the console: the initial position stands and the engine,
        // playing White there, moves from it.
        ProblemCase{"MissingFile", "probleme absent.epd 1", "Le fichier absent.epd n'existe pas\n", true, ""},
        ProblemCase{"EmptyFile", "probleme vide.epd 1", "Le fichier vide.epd ne contient aucun probleme\n",
                    true, ""}),
    [](const ::testing::TestParamInfo<ProblemCase>& p) { return std::string(p.param.name); });

// The diagram mode solves problem 1 of EPD2DIAG.epd, then returns with status 1; on a pipe
// the wait for a key neither blocks nor needs the input to close.
TEST(DiagramMode, SolvesTheFirstProblemThenEndsWithStatusOne) {
    const std::string dir = makeTempDir();
    std::ofstream(dir + "/EPD2DIAG.epd") << WhiteMates << "\n" << BlackMates << "\n";
    EngineSession session({"EPD2DIAG.EPD"}, dir);
    EXPECT_EQ(session.waitForExit(120), 1);
    const std::string& out = session.transcript();
    EXPECT_NE(out.find("EPD2DIAG.EPD\nEPD2DIAG\nNh=15\n"), std::string::npos) << out;
    EXPECT_NE(out.find("1. ... a1a8\n"), std::string::npos) << out;
    // No prompts, no book, no command loop.
    EXPECT_EQ(out.find("Nom du fichier"), std::string::npos) << out;
    EXPECT_EQ(out.find("Bibliothèque"), std::string::npos) << out;
}

TEST(DiagramMode, MissingFileEndsAtOnce) {
    EngineSession session({"EPD2DIAG.EPD"}, makeTempDir());
    EXPECT_EQ(session.waitForExit(30), 1);
    EXPECT_NE(session.transcript().find("Le fichier EPD2DIAG.epd n'existe pas\n"), std::string::npos);
    EXPECT_EQ(session.transcript().find(". ... "), std::string::npos);
}

// A problem is played aside: afterwards the game in progress goes on as it was, with the
// engine's colour, its clock and the book's count of searches without a book move (four
// problems out of the book would otherwise give the book up), so the interface's next move is
// played in that game and answered from the book at once.
TEST(ProblemDuringAGame, TheGameInProgressGoesOnAfterwards) {
    expectTheGameGoesOnAfter(problemDir(), "probleme deux.epd 2\n", "1. ... a1a8", 4);
}
