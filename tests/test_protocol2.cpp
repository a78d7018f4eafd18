// The engine on pipes as today's interfaces drive it: xboard protocol 2 when the configuration
// asks for it, and the two faults of a game that protocol 1 shares (a new game after "force",
// the end of a game during a search).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/setup.h"
#include "support/engine_process.h"
#include "support/fixtures.h"
#include "support/move_lists.h"

namespace {

// A working directory whose Torvik4.ini sets the protocol (and small tables, a quick start).
std::string folderFor(int protocol, const std::string& extra = "") {
    const std::string dir = makeTempDir();
    std::ofstream(dir + "/Torvik4.ini") << "[Interface]\nProtocol=" << protocol << "\n[HashTable]\nSize=16\n"
                                        << extra;
    return dir;
}

std::string smallBook() { return "[OpeningBook]\nPath=" + std::string(TORVIK_TEST_DATA) + "/small_book\n"; }

struct ThinkingLine {
    int depth = -1, score = 0, time = 0;
    long nodes = 0;
    std::vector<std::string> pv;
};

// "depth score time nodes moves...": depth -1 for any other line.
ThinkingLine parseThinking(const std::string& line) {
    ThinkingLine t;
    int used = 0;
    if (std::sscanf(line.c_str(), "%d %d %d %ld%n", &t.depth, &t.score, &t.time, &t.nodes, &used) != 4) {
        t.depth = -1;
        return t;
    }
    t.pv = split(line.substr(size_t(used)));
    return t;
}

// The next thinking line; "" when none comes in time (an empty line is read past).
std::string waitForThinking(EngineSession& engine, int timeoutSeconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string line = engine.waitForLine("", timeoutSeconds);
        if (parseThinking(line).depth >= 0) return line;
    }
    return "";
}

// The move of a "move X" line.
std::string movedBy(const std::string& line) { return line.rfind("move ", 0) == 0 ? line.substr(5) : ""; }

// Whether text names a legal move after the given moves from the start (or from fen).
bool legalAfter(const std::vector<std::string>& moves, const std::string& text, const char* fen = nullptr) {
    if (fen)
        setPositionFromFen(fen);
    else
        gameSetBoard(game, InitialBoard, White);
    for (const std::string& m : moves)
        if (!applyTextMove(game, m.c_str())) return false;
    loadGameIntoPosition(game);
    resetMoveStack();
    generateLegalMoves(game.sideToMove, 0);
    return findTextMove(moveListStart[0], moveListStart[1], text.c_str()) != 0;
}

// The count of lines of the transcript that contain part.
int linesWith(const std::string& transcript, const std::string& part) {
    int n = 0;
    for (const std::string& line : splitLines(transcript)) n += line.find(part) != std::string::npos;
    return n;
}

// ---- The two faults, under either protocol.

// "?" stops a long ponder; the interface then starts a new game ("force", "new", ...) and plays
// White's first move: the engine must answer it (it stayed in force mode before).
TEST(GameFaults, NewGameAfterMoveNowDuringAPonder) {
    for (int protocol : {1, 2}) {
        EngineSession engine({"xboard"}, folderFor(protocol));
        // A quick own move, then a ponder without end.
        // Two plies (protocol 1's sd counts one more): the line has a reply to ponder on.
        engine.send(protocol == 2 ? "protover 2\nnew\nsd 2\npost\nhard\nh2h4\n"
                                  : "new\nsd 3\npost\nhard\nh2h4\n");
        ASSERT_NE(engine.waitForLine(protocol == 2 ? "move " : ". ... ", 60), "") << engine.transcript();
        // Thinking lines of the ponder search.
        ASSERT_NE(waitForThinking(engine), "") << engine.transcript();
        engine.send(protocol == 2 ? "?\nforce\nnew\nsd 2\npost\nhard\ne2e4\n"
                                  : "?\nforce\nnew\nsd 3\npost\nhard\ne2e4\n");
        const std::string answer = engine.waitForLine(protocol == 2 ? "move " : ". ... ", 60);
        ASSERT_NE(answer, "") << "protocol " << protocol << "\n" << engine.transcript();
        const std::string move = protocol == 2 ? movedBy(answer) : answer.substr(answer.rfind(' ') + 1);
        EXPECT_TRUE(legalAfter({"e2e4"}, move)) << move;
        engine.send("quit\n");
        EXPECT_EQ(engine.waitForExit(20), 0);
    }
}

// "result" with its comment ends the game quietly during a ponder and during the engine's own
// search: no error for the comment's words, and no move after the end of the game.
TEST(GameFaults, ResultDuringAPonderAndASearch) {
    for (int protocol : {1, 2}) {
        const std::string moveLine = protocol == 2 ? "move " : ". ... ";
        // During a ponder.
        {
            EngineSession engine({"xboard"}, folderFor(protocol));
            engine.send(protocol == 2 ? "new\nsd 2\nhard\ne2e4\n" : "new\nsd 3\nhard\ne2e4\n");
            ASSERT_NE(engine.waitForLine(moveLine, 60), "") << engine.transcript();
            ASSERT_NE(waitForThinking(engine), "") << engine.transcript();
            engine.send("result 1-0 {White wins on time}\nhorloge\n");
            ASSERT_NE(engine.waitForLine("Temps restant", 30), "") << engine.transcript();
            EXPECT_EQ(linesWith(engine.transcript(), "Error"), 0) << engine.transcript();
            engine.send("quit\n");
            EXPECT_EQ(engine.waitForExit(20), 0);
        }
        // During the engine's own search (a minute allowed): no move is played after the result.
        {
            EngineSession engine({"xboard"}, folderFor(protocol));
            engine.send("new\ntemps_fixe 60\ne2e4\n");
            ASSERT_NE(waitForThinking(engine), "") << engine.transcript();
            engine.send("result 0-1 {Black wins by adjudication}\nhorloge\n");
            ASSERT_NE(engine.waitForLine("Temps restant", 30), "") << engine.transcript();
            EXPECT_EQ(linesWith(engine.transcript(), moveLine), 0) << engine.transcript();
            EXPECT_EQ(linesWith(engine.transcript(), "Error"), 0) << engine.transcript();
            // The next game starts from the initial position.
            engine.send(protocol == 2 ? "sd 2\nd2d4\n" : "sd 2\nd2d4\n");
            const std::string answer = engine.waitForLine(moveLine, 60);
            ASSERT_NE(answer, "") << engine.transcript();
            EXPECT_TRUE(legalAfter({"d2d4"}, answer.substr(answer.rfind(' ') + 1))) << answer;
            engine.send("quit\n");
            EXPECT_EQ(engine.waitForExit(20), 0);
        }
    }
}

// The engine resigns instead of moving: there is no reply of the opponent to ponder on, and the
// words after it are read as between moves (a ponder would swallow "horloge").
TEST(GameFaults, NoPonderAfterResigning) {
    EngineSession engine({"xboard"}, folderFor(1));
    const std::string lost = "setboard rq2k3/8/8/8/8/8/8/4K3 w - - 0 1\nsd 3\nhard\ngo\n";
    for (int search = 1; search <= 3; ++search) {
        engine.send(lost);
        ASSERT_NE(engine.waitForLine(". ... ", 60), "") << engine.transcript();
        ASSERT_NE(engine.waitForLine("Je suppose le coup : ", 30), "") << engine.transcript();
        engine.send("?\n");
    }
    engine.send(lost);
    ASSERT_NE(engine.waitForLine("resign", 60), "") << engine.transcript();
    engine.send("horloge\n");
    ASSERT_NE(engine.waitForLine("Temps restant", 30), "") << engine.transcript();
    for (const std::string& line : engine.skippedLines())
        EXPECT_EQ(line.find("Je suppose"), std::string::npos);
    engine.send("quit\n");
    EXPECT_EQ(engine.waitForExit(20), 0);
}

// ---- Protocol 2.

TEST(Protocol2, FeaturesPingAndTheMoveLine) {
    EngineSession engine({"xboard"}, folderFor(2));
    engine.send("xboard\nprotover 2\n");
    const std::string features = engine.waitForLine("feature myname=", 30);
    for (const char* f : {"myname=\"Torvik 4.6\"", " setboard=1", " ping=1", " sigint=0", " reuse=1",
                          " colors=0", " variants=\"normal\"", " time=1", " memory=1", " egt=\"nalimov\"",
                          " analyze=1", " playother=1", " draw=1", " usermove=0", " san=0"})
        EXPECT_NE(features.find(f), std::string::npos) << f << "\n" << features;
    ASSERT_NE(engine.waitForLine("feature done=1", 30), "") << engine.transcript();
    // Pongs come in order, after the words before them; no echo of the interface's moves.
    engine.send(
        "ping 7\nnew\nrandom\ncomputer\nname Fairy-Max 5.0b\nrating 2100 1950\naccepted setboard\n"
        "rejected usermove\nics -\nlevel 40 5 0\ntime 30000\notim 30000\npost\nping 8\nsd 2\ne2e4\n");
    EXPECT_NE(engine.waitForLine("pong 7", 30), "");
    EXPECT_NE(engine.waitForLine("pong 8", 30), "");
    const std::string answer = engine.waitForLine("move ", 60);
    EXPECT_TRUE(legalAfter({"e2e4"}, movedBy(answer))) << engine.transcript();
    EXPECT_EQ(linesWith(engine.transcript(), "Error"), 0) << engine.transcript();
    EXPECT_EQ(linesWith(engine.transcript(), "1. e2e4"), 0) << engine.transcript();
    EXPECT_EQ(linesWith(engine.transcript(), "Je suppose"), 0) << engine.transcript();
    // A protocol-1 word under protocol 2 is still refused as unknown.
    engine.send("ping 9\nfoo\nping 10\n");
    EXPECT_NE(engine.waitForLine("Error (unknown command) : foo", 30), "");
    EXPECT_NE(engine.waitForLine("pong 10", 30), "");
    engine.send("quit\n");
    EXPECT_EQ(engine.waitForExit(20), 0);
}

// Thinking lines: time in hundredths, moves as plain coordinates; "nopost" silences them.
TEST(Protocol2, ThinkingLinesInHundredthsAndCoordinates) {
    EngineSession engine({"xboard"}, folderFor(2));
    // A rook capture, a check and castling are all within the lines' reach here.
    engine.send(
        "protover 2\nnew\nforce\nsetboard r3k2r/ppp2ppp/8/3q4/8/8/PPP2PPP/R3K2R w KQkq - 0 1\n"
        "st 2\npost\ngo\n");
    const std::string answer = engine.waitForLine("move ", 60);
    ASSERT_NE(answer, "") << engine.transcript();
    int lines = 0, longest = 0;
    for (const std::string& line : engine.skippedLines()) {
        const ThinkingLine t = parseThinking(line);
        if (t.depth < 0) continue;
        ++lines;
        longest = std::max(longest, t.time);
        for (const std::string& m : t.pv)
            EXPECT_TRUE(m.size() >= 4 && m.size() <= 5 && m.find_first_of("x+O-") == std::string::npos)
                << line;
    }
    EXPECT_GT(lines, 0);
    // Two seconds a move: the last lines come past half a second, which in seconds would never
    // pass 2.
    EXPECT_GT(longest, 50) << engine.transcript();
    engine.send("nopost\nforce\nnew\nsd 4\ngo\n");
    ASSERT_NE(engine.waitForLine("move ", 60), "") << engine.transcript();
    for (const std::string& line : engine.skippedLines()) EXPECT_LT(parseThinking(line).depth, 0) << line;
    engine.send("quit\n");
    EXPECT_EQ(engine.waitForExit(20), 0);
}

// "undo" and "remove" between moves and during a ponder: the game is taken back and the engine
// answers in the position the interface has.
TEST(Protocol2, TakebackBetweenMovesAndDuringAPonder) {
    EngineSession engine({"xboard"}, folderFor(2));
    engine.send("protover 2\nnew\nsd 2\nhard\ne2e4\n");
    std::string first = movedBy(engine.waitForLine("move ", 60));
    ASSERT_TRUE(legalAfter({"e2e4"}, first)) << engine.transcript();
    // Pondering on the expected reply: "remove" abandons it and takes back both moves.
    ASSERT_NE(waitForThinking(engine), "") << engine.transcript();
    engine.send("remove\nping 1\n");
    ASSERT_NE(engine.waitForLine("pong 1", 30), "") << engine.transcript();
    EXPECT_EQ(linesWith(engine.transcript(), "move "), 1) << engine.transcript();
    engine.send("easy\nd2d4\n");
    std::string second = movedBy(engine.waitForLine("move ", 60));
    EXPECT_TRUE(legalAfter({"d2d4"}, second)) << second;
    // GNOME Chess's takeback: force, then undo twice, then the new move.
    engine.send(std::string("force\nundo\nundo\nping 2\n"));
    ASSERT_NE(engine.waitForLine("pong 2", 30), "") << engine.transcript();
    engine.send("go\n");
    std::string third = movedBy(engine.waitForLine("move ", 60));
    EXPECT_TRUE(legalAfter({}, third)) << third;
    // More plies than the game has: refused, nothing changes.
    engine.send("force\nundo\nundo\nping 3\n");
    ASSERT_NE(engine.waitForLine("pong 3", 30), "");
    EXPECT_EQ(linesWith(engine.transcript(), "Error (no move to take back) : undo"), 1)
        << engine.transcript();
    engine.send("quit\n");
    EXPECT_EQ(engine.waitForExit(20), 0);
}

// A word that changes the game during the engine's own search takes the move away; "?" plays it.
TEST(Protocol2, SearchStoppedByTheInterface) {
    EngineSession engine({"xboard"}, folderFor(2));
    engine.send("protover 2\nnew\nst 60\npost\ne2e4\n");
    ASSERT_NE(waitForThinking(engine), "") << engine.transcript();
    engine.send("?\n");
    ASSERT_NE(engine.waitForLine("move ", 30), "") << engine.transcript();
    engine.send("force\nnew\nst 60\npost\nd2d4\n");
    ASSERT_NE(waitForThinking(engine), "") << engine.transcript();
    // "force" with the engine on move: no move comes, the words after it are carried out.
    engine.send("force\nping 4\n");
    ASSERT_NE(engine.waitForLine("pong 4", 30), "") << engine.transcript();
    engine.send("ping 5\n");
    ASSERT_NE(engine.waitForLine("pong 5", 30), "") << engine.transcript();
    EXPECT_EQ(linesWith(engine.transcript(), "move "), 1) << engine.transcript();
    engine.send("quit\n");
    EXPECT_EQ(engine.waitForExit(20), 0);
}

// A word that changes neither the game nor the side (a setting, a console report) during the
// engine's own search: the move comes at once, then the word is carried out. Also when the
// word is already waiting as a book move is chosen (a script that pipes "go" then
// "configuration").
TEST(Protocol2, SettingDuringASearchComesAfterTheMove) {
    const std::string dir = folderFor(2, smallBook());
    {
        EngineSession engine({"xboard"}, dir);
        engine.send("new\npost\ngo\nconfiguration\nping 1\n");
        ASSERT_NE(engine.waitForLine("pong 1", 30), "") << engine.transcript();
        const std::string t = engine.transcript();
        const size_t move = t.find("\nmove "), report = t.find("Configuration : ");
        ASSERT_NE(move, std::string::npos) << t;
        ASSERT_NE(report, std::string::npos) << t;
        EXPECT_LT(move, report) << t;
        engine.send("quit\n");
        EXPECT_EQ(engine.waitForExit(20), 0);
    }
    for (const char* word : {"sd 3", "level 40 5 0", "st 2", "memory 8", "configuration"}) {
        EngineSession engine({"xboard"}, folderFor(2));
        engine.send("protover 2\nnew\nst 60\npost\ne2e4\n");
        ASSERT_NE(waitForThinking(engine), "") << engine.transcript();
        engine.send(std::string(word) + "\nping 2\n");
        const std::string first = movedBy(engine.waitForLine("move ", 30));
        EXPECT_TRUE(legalAfter({"e2e4"}, first)) << word << "\n" << engine.transcript();
        ASSERT_NE(engine.waitForLine("pong 2", 30), "") << word << "\n" << engine.transcript();
        engine.send("quit\n");
        EXPECT_EQ(engine.waitForExit(20), 0) << word;
    }
}

// Analysis: lines without end and no move; "." shows the state, moves and "undo" change the
// position, "exit" leaves it.
TEST(Protocol2, Analysis) {
    EngineSession engine({"xboard"}, folderFor(2));
    engine.send("protover 2\nnew\npost\nforce\ne2e4\nanalyze\n");
    ASSERT_NE(waitForThinking(engine), "") << engine.transcript();
    engine.send(".\n");
    ASSERT_NE(engine.waitForLine("stat01: ", 30), "") << engine.transcript();
    engine.send("e7e5\n");
    // The position after 1. e4 e5 has White to move: lines with White's moves first.
    for (int i = 0; i < 50; ++i) {
        const ThinkingLine t = parseThinking(waitForThinking(engine));
        ASSERT_GE(t.depth, 0) << engine.transcript();
        if (!t.pv.empty() && legalAfter({"e2e4", "e7e5"}, t.pv[0])) break;
        ASSERT_LT(i, 49) << "no line for the new position\n" << engine.transcript();
    }
    engine.send("undo\nexit\nping 6\n");
    ASSERT_NE(engine.waitForLine("pong 6", 30), "") << engine.transcript();
    EXPECT_EQ(linesWith(engine.transcript(), "move "), 0) << engine.transcript();
    // After "exit" the engine waits in force mode; "go" makes it play Black's reply to 1. e4.
    engine.send("sd 3\ngo\n");
    const std::string answer = movedBy(engine.waitForLine("move ", 60));
    EXPECT_TRUE(legalAfter({"e2e4"}, answer)) << engine.transcript();
    engine.send("quit\n");
    EXPECT_EQ(engine.waitForExit(20), 0);
}

// PyChess parks an analyzer on an empty board: nothing is analysed and nothing is reported, and a
// real position afterwards is analysed again.
TEST(Protocol2, AnalyzerParkedOnAnEmptyBoard) {
    EngineSession engine({"xboard"}, folderFor(2));
    engine.send("protover 2\nnew\npost\nanalyze\n");
    ASSERT_NE(waitForThinking(engine), "") << engine.transcript();
    engine.send("exit\nsetboard 8/8/8/8/8/8/8/8 w - - 0 1\nanalyze\nping 1\n");
    ASSERT_NE(engine.waitForLine("pong 1", 30), "") << engine.transcript();
    engine.send("ping 2\n");
    ASSERT_NE(engine.waitForLine("pong 2", 30), "") << engine.transcript();
    for (const std::string& line : engine.skippedLines()) EXPECT_LT(parseThinking(line).depth, 0) << line;
    EXPECT_EQ(linesWith(engine.transcript(), "tellusererror"), 0) << engine.transcript();
    engine.send("setboard 4k3/8/8/8/8/8/8/R3K3 w - - 0 1\n");
    const ThinkingLine t = parseThinking(waitForThinking(engine));
    ASSERT_FALSE(t.pv.empty()) << engine.transcript();
    EXPECT_TRUE(legalAfter({}, t.pv[0], "4k3/8/8/8/8/8/8/R3K3 w - - 0 1")) << engine.transcript();
    engine.send("exit\nquit\n");
    EXPECT_EQ(engine.waitForExit(20), 0);
}

// "hint" gives the move the engine expects while it ponders; "bk" the book's moves; "draw" is
// accepted only in a lost position; "playother" makes the engine wait for the interface's move.
TEST(Protocol2, HintBookDrawAndPlayother) {
    {
        EngineSession engine({"xboard"}, folderFor(2, smallBook()));
        engine.send("protover 2\nnew\nbk\nping 1\n");
        ASSERT_NE(engine.waitForLine("pong 1", 30), "");
        const std::vector<std::string> lines = engine.skippedLines();
        int bookLines = 0;
        for (const std::string& l : lines)
            if (!l.empty() && l[0] == '\t') {
                ++bookLines;
                EXPECT_TRUE(legalAfter({}, split(l.substr(1))[0])) << l;
            }
        EXPECT_GT(bookLines, 0) << engine.transcript();
        engine.send("quit\n");
    }
    {
        EngineSession engine({"xboard"}, folderFor(2));
        // Black to move, a queen down: the engine accepts a draw after it has searched.
        engine.send("protover 2\nnew\nforce\nsetboard 3qk3/8/8/8/8/8/8/3QK2Q b - - 0 1\nsd 4\ngo\n");
        ASSERT_NE(engine.waitForLine("move ", 60), "") << engine.transcript();
        engine.send("draw\nping 2\n");
        ASSERT_NE(engine.waitForLine("pong 2", 30), "");
        EXPECT_EQ(linesWith(engine.transcript(), "offer draw"), 1) << engine.transcript();
        // A queen up, White to move: declined (nothing said).
        engine.send("force\nsetboard 3qk3/8/8/8/8/8/8/Q2QK3 w - - 0 1\nsd 4\ngo\n");
        ASSERT_NE(engine.waitForLine("move ", 60), "") << engine.transcript();
        engine.send("draw\nping 3\n");
        ASSERT_NE(engine.waitForLine("pong 3", 30), "");
        EXPECT_EQ(linesWith(engine.transcript(), "offer draw"), 1) << engine.transcript();
        engine.send("quit\n");
    }
    {
        EngineSession engine({"xboard"}, folderFor(2));
        engine.send("protover 2\nnew\nsd 2\nhard\ne2e4\n");
        const std::string reply = movedBy(engine.waitForLine("move ", 60));
        // The ponder's expected move is the hint.
        ASSERT_NE(waitForThinking(engine), "");
        engine.send("hint\n");
        const std::string hint = engine.waitForLine("Hint: ", 30);
        ASSERT_NE(hint, "") << engine.transcript();
        EXPECT_TRUE(legalAfter({"e2e4", reply}, hint.substr(6))) << hint;
        // playother with Black to move: the engine takes White and waits for Black's move.
        engine.send("easy\nnew\nsd 3\nforce\ne2e4\nplayother\nping 4\n");
        ASSERT_NE(engine.waitForLine("pong 4", 30), "");
        EXPECT_EQ(linesWith(engine.transcript(), "move "), 1) << engine.transcript();
        engine.send("e7e5\n");
        EXPECT_TRUE(legalAfter({"e2e4", "e7e5"}, movedBy(engine.waitForLine("move ", 60))))
            << engine.transcript();
        engine.send("quit\n");
    }
}

// The hint belongs to the position the engine's move left: after a takeback and other moves it is
// gone, even at the same ply.
TEST(Protocol2, HintOnlyWhereTheEngineLeftTheGame) {
    EngineSession engine({"xboard"}, folderFor(2));
    engine.send("protover 2\nnew\nsd 2\ne2e4\n");
    const std::string reply = movedBy(engine.waitForLine("move ", 60));
    ASSERT_TRUE(legalAfter({"e2e4"}, reply)) << engine.transcript();
    engine.send("hint\nping 1\n");
    ASSERT_NE(engine.waitForLine("pong 1", 30), "");
    EXPECT_EQ(linesWith(engine.transcript(), "Hint: "), 1) << engine.transcript();
    const std::string other = reply == "a7a6" ? "h7h6" : "a7a6";
    engine.send("force\nundo\nundo\ne2e4\n" + other + "\nhint\nping 2\n");
    ASSERT_NE(engine.waitForLine("pong 2", 30), "");
    EXPECT_EQ(linesWith(engine.transcript(), "Hint: "), 1) << engine.transcript();
    engine.send("quit\n");
    EXPECT_EQ(engine.waitForExit(20), 0);
}

// "sd N" searches N plies under protocol 2 (the deepest thinking line says N), a mate is shown
// as 100000 plus the moves to it, and a ponder's lines start with the move it expects.
TEST(Protocol2, DepthMatesAndPonderLines) {
    EngineSession engine({"xboard"}, folderFor(2));
    engine.send(
        "protover 2\nnew\nforce\nsetboard rnbqkbnr/ppppp2p/5p2/6p1/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 3\n"
        "sd 1\npost\ngo\n");
    ASSERT_EQ(movedBy(engine.waitForLine("move ", 60)), "d1h5") << engine.transcript();
    int deepest = 0, mateShown = 0;
    for (const std::string& line : engine.skippedLines()) {
        const ThinkingLine t = parseThinking(line);
        deepest = std::max(deepest, t.depth);
        if (t.depth >= 0) mateShown = t.score;
    }
    EXPECT_EQ(deepest, 1) << engine.transcript();
    EXPECT_EQ(mateShown, 100001) << engine.transcript();
    engine.send("new\nsd 2\nhard\ne2e4\n");
    const std::string reply = movedBy(engine.waitForLine("move ", 60));
    engine.send("hint\n");
    const std::string hint = engine.waitForLine("Hint: ", 30).substr(6);
    ASSERT_TRUE(legalAfter({"e2e4", reply}, hint)) << engine.transcript();
    const ThinkingLine ponder = parseThinking(waitForThinking(engine));
    ASSERT_GE(ponder.pv.size(), 2u) << engine.transcript();
    EXPECT_EQ(ponder.pv[0], hint) << engine.transcript();
    EXPECT_TRUE(legalAfter({"e2e4", reply, hint}, ponder.pv[1])) << engine.transcript();
    engine.send("quit\n");
    EXPECT_EQ(engine.waitForExit(20), 0);
}

// Protocol 1 stays as it was: the same words are unknown there.
TEST(Protocol2, Protocol1RefusesProtocol2Words) {
    const EngineRun run =
        runEngine("protover 2\nst 5\nundo\nremove\nping 1\nanalyze\nplayother\nhint\nbk\nnopost\n",
                  {"xboard"}, folderFor(1));
    for (const char* word :
         {"protover", "st", "undo", "remove", "ping", "analyze", "playother", "hint", "bk", "nopost"})
        EXPECT_NE(run.output.find(std::string("Error (unknown command) : ") + word + "\n"), std::string::npos)
            << word << "\n"
            << run.output;
    EXPECT_EQ(run.output.find("feature"), std::string::npos);
    EXPECT_EQ(run.output.find("pong"), std::string::npos);
}

}  // namespace
