// The engine driven as a separate process, as a GUI drives it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/notation.h"
#include "position/setup.h"
#include "support/engine_process.h"
#include "support/fixtures.h"

namespace {

const std::string Banner = "/**************/\n/* Torvik 4.6 */\n/**************/\n\n";

bool containsInOrder(const std::string& text, const std::vector<std::string>& parts) {
    size_t at = 0;
    for (const std::string& p : parts) {
        size_t found = text.find(p, at);
        if (found == std::string::npos) return false;
        at = found + p.size();
    }
    return true;
}

struct ProtocolCase {
    const char* name;
    std::string input;
    std::vector<std::string> expectedInOrder;
    std::vector<std::string> absent;
};

void PrintTo(const ProtocolCase& c, std::ostream* os) { *os << c.name; }

class ProtocolTest : public ::testing::TestWithParam<ProtocolCase> {};

TEST_P(ProtocolTest, AnswersAsAGuiExpects) {
    const ProtocolCase& c = GetParam();
    EngineRun run = runEngine(c.input, {}, makeTempDir());
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_TRUE(containsInOrder(run.output, c.expectedInOrder)) << run.output;
    for (const std::string& a : c.absent) EXPECT_EQ(run.output.find(a), std::string::npos) << a << "\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ProtocolTest,
    ::testing::Values(
        ProtocolCase{"OtimNumberIsSwallowed", "otim 1234\nquit\n", {"Error (unknown command) : otim\n"},
                     {"1234"}},
        ProtocolCase{"ProtoverAndItsNumber", "protover 2\n", {"Error (unknown command) : protover\n"},
                     {": 2"}},
        ProtocolCase{"ClockAfterTrm", "trm 5\nhorloge\n", {"Temps restant : 00:05:00 (300)\n"}, {}},
        ProtocolCase{"DefaultClock", "horloge\n", {"Temps restant : 00:30:00 (1800)\n"}, {}},
        ProtocolCase{"MoveNumberPrefixIgnored", "1. e2e4\n", {"1. e2e4\n"}, {"unknown"}},
        ProtocolCase{"ForcedMovesKeepTheirNumber", "force\ne2e4\ne7e5\ngo\n", {"1. e2e4\n", "1. e7e5\n"}, {}},
        ProtocolCase{"RefusedWords",
                     "draw\nadjourn\nanalyse\n?\n?xyz\n",
                     {"Error (unknown command) : draw\n", "Error (unknown command) : adjourn\n",
                      "Error (unknown command) : analyse\n", "Error (unknown command) : ?\n",
                      "Error (unknown command) : ?\n"},
                     {"?xyz"}},
        ProtocolCase{"SdFollowedByALetter", "sd x\n", {"Error (unknown command) : x\n"}, {"sd"}},
        ProtocolCase{"PonderSwallowsTheNextWord", "ponder time 500\nfoo\n", {"Error (unknown command) : foo\n"},
                     {"time", "500"}},
        ProtocolCase{"QuitEndsAtOnce", "quit\nfoo\n", {}, {"foo"}},
        ProtocolCase{"QuitteEndsAtOnce", "quitte\nfoo\n", {}, {"foo"}},
        ProtocolCase{"ExitGoesOnReading", "exit\nfoo\n", {"Error (unknown command) : foo\n"}, {}},
        ProtocolCase{"ResultReadsToTheClosingBrace", "result 1-0 {White mates}\nfoo\n",
                     {"Error (unknown command) : foo\n"}, {"White", "mates"}},
        ProtocolCase{"SquaresOffTheBoard", "i2i4\ne9e4\n",
                     {"Error (unknown command) : i2i4\n", "Error (unknown command) : e9e4\n"}, {"1. "}},
        ProtocolCase{"MoveFromAnEmptySquareIsRefused", "e3e4\n", {"Illegal move: e3e4\n"}, {"1. e3e4"}},
        ProtocolCase{"PerftDepths", "perft 2\nperft -1\nperft 99\n",
                     {"Nombre noeud : 400 T : ", "Profondeur de perft impossible : -1\n",
                      "Profondeur de perft impossible : 99\n"},
                     {}},
        ProtocolCase{"SetboardWithoutKingsIsRefused", "setboard 8/8/8/8/8/8/8/8 w - -\nperft 1\n",
                     {"Position refusée", "Nombre noeud : 20 T : "}, {}},
        ProtocolCase{"ConsoleWordsAcceptedSilently",
                     "commentaire\nautomatique\naffiche\nliste_partie\nliste_pgn\nsauve_partie\nlire_partie\n"
                     "sauve_pgn\nlire_pgn\nlire_fen\nsauve_fen\nliste_coup\nxboard\npost\neasy\nhard\nfritz\n"
                     "new\nreset\nwhite\nblack\nniveau 5\ntemps_fixe 3\nmode 2\nmode 11 3\nmode 99\n"
                     "level 40 5 0\nlevel 0 2:30 12\ntime 12345\n",
                     {},
                     {"Error"}}),
    [](const ::testing::TestParamInfo<ProtocolCase>& p) { return std::string(p.param.name); });

TEST(ProtocolStart, BannerThenArgumentEchoThenChess) {
    EngineRun run = runEngine("", {"xboard"}, makeTempDir());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output.rfind(Banner + "xboard\nChess\n", 0), 0u) << run.output;
}

// The book line that a folder without book files gives at start-up.
std::string noBookLine(const std::string& dir) { return "ERREUR : Bibliothèque d'ouverture (" + dir + ")\n"; }

TEST(ProtocolStart, OtherArgumentsEchoedOrIgnored) {
    const std::string dirOne = makeTempDir(), dirTwo = makeTempDir();
    EngineRun one = runEngine("", {"tournoi"}, dirOne);
    EXPECT_EQ(one.output, Banner + "tournoi\n" + noBookLine(dirOne));
    EngineRun two = runEngine("", {"xboard", "EPD2DIAG.EPD"}, dirTwo);
    EXPECT_EQ(two.output, Banner + noBookLine(dirTwo));
    EXPECT_EQ(two.exitStatus, 0);
}

TEST(ProtocolStart, EndOfInputEndsTheProcessQuietly) {
    const std::string dir = makeTempDir();
    EngineRun run = runEngine("new\n", {}, dir);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output, Banner + noBookLine(dir));
}

TEST(ProtocolStart, VeryLongWordIsCutAt127Characters) {
    std::string word(300, 'z');
    EngineRun run = runEngine(word + "\n", {}, makeTempDir());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.output.find("Error (unknown command) : " + std::string(127, 'z') + "\n"), std::string::npos);
    EXPECT_EQ(run.output.find(std::string(128, 'z')), std::string::npos);
}

// The diagram mode shows the table size it read, which makes the configuration visible.
struct ConfigCase {
    const char* name;
    std::string ini;  // empty: no file at all
    std::string expected;
    int exitStatus;
};

void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }

class ConfigurationTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigurationTest, TableSizeFromTheFile) {
    const ConfigCase& c = GetParam();
    std::string dir = makeTempDir();
    if (!c.ini.empty()) std::ofstream(dir + "/Torvik4.ini") << c.ini;
    EngineRun run = runEngine("", {"EPD2DIAG.EPD"}, dir);
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.output;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Values, ConfigurationTest,
    ::testing::Values(ConfigCase{"NoFile", "", "EPD2DIAG.EPD\nEPD2DIAG\nNh=15\n", 1},
                      ConfigCase{"CaseAndBlanks", "[hashtable]\n  size =  12  \n", "Nh=12\n", 1},
                      ConfigCase{"OtherSectionIgnored", "[Endgame]\nSize=12\n", "Nh=15\n", 1},
                      ConfigCase{"NotANumber", "[HashTable]\nSize=abc\n", "Nh=15\n", 1},
                      ConfigCase{"LeadingNumber", "[HashTable]\nSize=10MB\n", "Nh=10\n", 1},
                      ConfigCase{"TooLargeToAllocate", "[HashTable]\nSize=60\n", "Size=60", 1},
                      ConfigCase{"Negative", "[HashTable]\nSize=-4\n", "Size=-4", 1}),
    [](const ::testing::TestParamInfo<ConfigCase>& p) { return std::string(p.param.name); });

}  // namespace

// With almost nothing left on the clock the engine still answers, with a legal move, at once
// (the first iteration is cut short too). It answers in a few milliseconds; the bound leaves
// room for a loaded machine and still catches a move planned on a whole second.
TEST(ClockRunningOut, AnswersInsideWhatIsLeft) {
    constexpr double AnswerBoundSeconds = 0.3;
    for (const char* time : {"time 30\n", "time 5\n", "time 0\n"}) {
        SCOPED_TRACE(time);
        EngineSession engine({"xboard"}, makeTempDir());
        engine.send("new\nlevel 0 1 0\npost\nhorloge\n");
        ASSERT_NE(engine.waitForLine("Temps restant", 30), "") << engine.transcript();
        engine.send(std::string(time) + "otim 6000\n");
        const auto start = std::chrono::steady_clock::now();
        engine.send("e2e4\n");
        const std::string answer = engine.waitForLine(". ... ", 30);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_NE(answer, "") << engine.transcript();
        EXPECT_LT(took, AnswerBoundSeconds) << engine.transcript();

        initEngineTables();
        static GameRecord record;
        gameSetBoard(record, InitialBoard, White);
        ASSERT_TRUE(applyTextMove(record, "e2e4"));
        EXPECT_TRUE(applyTextMove(record, answer.substr(answer.find(". ... ") + 6).c_str())) << answer;
        engine.send("quit\n");
        EXPECT_EQ(engine.waitForExit(20), 0);
    }
}
