// The engine driven as a separate process, as a GUI drives it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/movegen.h"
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
    for (const std::string& a : c.absent)
        EXPECT_EQ(run.output.find(a), std::string::npos) << a << "\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ProtocolTest,
    ::testing::Values(
        ProtocolCase{
            "OtimNumberIsSwallowed", "otim 1234\nquit\n", {"Error (unknown command) : otim\n"}, {"1234"}},
        ProtocolCase{
            "ProtoverAndItsNumber", "protover 2\n", {"Error (unknown command) : protover\n"}, {": 2"}},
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
        ProtocolCase{"PonderSwallowsTheNextWord",
                     "ponder time 500\nfoo\n",
                     {"Error (unknown command) : foo\n"},
                     {"time", "500"}},
        ProtocolCase{"QuitEndsAtOnce", "quit\nfoo\n", {}, {"foo"}},
        ProtocolCase{"QuitteEndsAtOnce", "quitte\nfoo\n", {}, {"foo"}},
        ProtocolCase{"ExitGoesOnReading", "exit\nfoo\n", {"Error (unknown command) : foo\n"}, {}},
        ProtocolCase{"ResultReadsToTheClosingBrace",
                     "result 1-0 {White mates}\nfoo\n",
                     {"Error (unknown command) : foo\n"},
                     {"White", "mates"}},
        ProtocolCase{"SquaresOffTheBoard",
                     "i2i4\ne9e4\n",
                     {"Error (unknown command) : i2i4\n", "Error (unknown command) : e9e4\n"},
                     {"1. "}},
        ProtocolCase{"MoveFromAnEmptySquareIsRefused", "e3e4\n", {"Illegal move: e3e4\n"}, {"1. e3e4"}},
        ProtocolCase{"PerftDepths",
                     "perft 2\nperft -1\nperft 99\n",
                     {"Nombre noeud : 400 T : ", "Profondeur de perft impossible : -1\n",
                      "Profondeur de perft impossible : 99\n"},
                     {}},
        ProtocolCase{"SetboardWithoutKingsIsRefused",
                     "setboard 8/8/8/8/8/8/8/8 w - -\nperft 1\n",
                     {"Position refusée", "Nombre noeud : 20 T : "},
                     {}},
        // xboard's minutes:seconds base and decimal increments.
        ProtocolCase{"LevelMinutesSecondsAndDecimalIncrement",
                     "level 0 0:10 0.1\nhorloge\nlevel 40 1:30 0\nhorloge\n",
                     {"Temps restant : 00:00:10 (10)\n", "Temps restant : 00:01:28 (88)\n"},
                     {"Error"}},
        // Positions that cannot be played, from either set-up command; the game stays as it was.
        ProtocolCase{
            "RefusedSetUps",
            "setboard 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1\nsetboard 8/8/8/8/8/8/1k6/K7 w - -\n"
            "setboard 3Pk3/8/8/8/8/8/8/4K3 w - -\nedit\n#\nQd1\nc\nKe8\n.\nperft 1\n",
            {"tellusererror Position refusée : le camp qui n'a pas le trait est en échec\n",
             "tellusererror Position refusée : les rois sont sur des cases voisines\n",
             "tellusererror Position refusée : un pion est sur la première ou la dernière rangée\n",
             "tellusererror Position refusée : il faut un roi de chaque couleur\n", "Nombre noeud : 20 T : "},
            {}},
        // Until the next "new", "edit" or "setboard" the interface's moves are not ours to take.
        ProtocolCase{"MovesAfterARefusedPosition",
                     "setboard 8/8/8/8/8/8/8/8 w - -\ne2e4\nnew\nforce\ne2e4\n",
                     {"Position refusée", "Illegal move (position refusée): e2e4\n", "1. e2e4\n"},
                     {}},
        // Moves not among the legal moves of the side to move: the protocol's refusal, in force
        // mode too, and the game goes on from where it was.
        ProtocolCase{"IllegalMovesRefused",
                     "force\ne2e5\nf1c4\ne1g1\ne7e5\ne2e4q\ne2e4\nd7d5\ne4d5\n",
                     {"Illegal move: e2e5\n", "Illegal move: f1c4\n", "Illegal move: e1g1\n",
                      "Illegal move: e7e5\n", "Illegal move: e2e4q\n", "1. e2e4\n", "1. d7d5\n", "2. e4d5\n"},
                     {"1. e2e5", "1. f1c4", "Coup refusé"}},
        ProtocolCase{"PinsChecksAndCastlingThroughCheck",
                     "setboard 4kr2/4r3/8/8/8/8/4B3/R3K2R w KQ - 0 1\nforce\ne2d3\ne1g1\ne1f1\ne1c1\n",
                     {"Illegal move: e2d3\n", "Illegal move: e1g1\n", "Illegal move: e1f1\n", "1. e1c1\n"},
                     {}},
        // A promotion names its piece; without a letter the piece is asked for at the console.
        ProtocolCase{"Promotions",
                     "setboard 4k3/P7/8/8/8/8/8/4K3 w - -\nforce\na7a8k\na7a8x\na7a8\nk\nq\nperft 1\n",
                     {"Illegal move: a7a8k\n", "Illegal move: a7a8x\n", "1. a7a8\n",
                      "Promotion en n, b, r, q ? : ", "Promotion en n, b, r, q ? : "},
                     {"Error"}},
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
    EXPECT_NE(run.output.find("Error (unknown command) : " + std::string(127, 'z') + "\n"),
              std::string::npos);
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
    // The engine's own processor time: a search that ran its usual share of a one-minute game
    // takes seconds, while a busy machine only stretches the wall clock.
    constexpr double AnswerBoundSeconds = 0.3;
    for (const char* time : {"time 30\n", "time 5\n", "time 0\n"}) {
        SCOPED_TRACE(time);
        EngineSession engine({"xboard"}, makeTempDir());
        engine.send("new\nlevel 0 1 0\npost\nhorloge\n");
        ASSERT_NE(engine.waitForLine("Temps restant", 30), "") << engine.transcript();
        engine.send(std::string(time) + "otim 6000\n");
        const double start = engine.processorSeconds();
        engine.send("e2e4\n");
        const std::string answer = engine.waitForLine(". ... ", 30);
        const double took = engine.processorSeconds() - start;
        ASSERT_NE(answer, "") << engine.transcript();
        ASSERT_GE(start, 0);
        EXPECT_LT(took, AnswerBoundSeconds) << engine.transcript();

        static GameRecord record;
        gameSetBoard(record, InitialBoard, White);
        ASSERT_TRUE(applyTextMove(record, "e2e4"));
        EXPECT_TRUE(applyTextMove(record, answer.substr(answer.find(". ... ") + 6).c_str())) << answer;
        engine.send("quit\n");
        EXPECT_EQ(engine.waitForExit(20), 0);
    }
}

namespace {

// Sends the input, waits for a line holding pattern, then quits: the transcript.
std::string converse(const std::string& input, const std::string& pattern, int timeoutSeconds = 60) {
    EngineSession engine({}, makeTempDir());
    engine.send(input);
    const std::string line = engine.waitForLine(pattern, timeoutSeconds);
    engine.send("quit\n");
    engine.waitForExit(20);
    return line.empty() ? "" : engine.transcript();
}

// xboard sets up a position with Black to move for an engine without "setboard" by a move in
// force mode (or "black"), then "edit": Black is to move and mates with Ra8-a1.
TEST(ProtocolEdit, KeepsTheSideToMove) {
    for (const char* toBlack : {"a2a3", "black"}) {
        SCOPED_TRACE(toBlack);
        const std::string out = converse(std::string("new\nsd 4\nforce\n") + toBlack +
                                             "\nedit\n#\nKg1\nPf2\nPg2\nPh2\nc\nKg8\nRa8\n.\ngo\n",
                                         "Black mates");
        EXPECT_TRUE(containsInOrder(out, {"1. ... a8a1\n", "0-1 {Black mates}\n"})) << out;
    }
}

// After a refused edit the engine still answers "go", from the game it had.
TEST(ProtocolEdit, RefusedBoardLeavesAPlayableGame) {
    const std::string out = converse("new\nsd 3\nforce\ne2e4\nedit\n#\nQd1\nc\nKe8\n.\ngo\n", ". ... ");
    ASSERT_NE(out, "");
    const std::string move = out.substr(out.find(". ... ") + 6, 4);
    setPositionFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    resetMoveStack();
    generateLegalMoves(Black, 0);
    EXPECT_NE(findTextMove(moveListStart[0], moveListStart[1], move.c_str()), 0u) << out;
}

// A problem line goes through the same check as "setboard".
TEST(ProtocolProblem, UnplayableLineIsRefused) {
    const std::string dir = makeTempDir();
    std::ofstream(dir + "/kings.epd") << "8/8/8/8/8/8/1k6/K7 w - - bm Kb1;\n";
    EngineRun run = runEngine("sd 2\nprobleme kings.epd 1\n", {}, dir);
    EXPECT_NE(run.output.find("tellusererror Position refusée : les rois sont sur des cases voisines"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("a1b2"), std::string::npos) << run.output;
}

// A null-move reduction below 0 would keep the search from finishing its first iterations.
TEST(ProtocolMode, NegativeNullMoveReductionIsRefused) {
    const std::string out = converse("sd 5\nmode 11 -2\ne2e4\n", ". ... ");
    EXPECT_NE(out, "");
    EXPECT_NE(out.find("Réduction du coup nul impossible : -2"), std::string::npos) << out;
}

// A game longer than the record: the engine answers "go" and every later move, with the move
// numbers of the whole game (knight shuffles fed in force mode, 511 plies and far beyond).
TEST(ProtocolLongGame, EngineAnswersBeyondTheRecord) {
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int plies : {511, 1400}) {
        SCOPED_TRACE(plies);
        std::string input = "new\nsd 3\nforce\n";
        for (int i = 0; i < plies; ++i) input += std::string(shuffle[i % 4]) + "\n";
        const std::string out = converse(input + "go\n", ". ... ");
        ASSERT_NE(out, "") << "no answer to go";
        EXPECT_NE(out.find(std::to_string((plies + 1) / 2 + 1) + ". ... "), std::string::npos);
        EXPECT_EQ(out.find("Illegal"), std::string::npos);
        EXPECT_EQ(out.find("refusé"), std::string::npos);
        EXPECT_NE(out.find(std::to_string((plies - 1) / 2 + 1) + ". " + shuffle[(plies - 1) % 4] + "\n"),
                  std::string::npos);
    }
}
}  // namespace
