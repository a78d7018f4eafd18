// The command loop driven in-process: what each command leaves in the engine's settings and
// the game record. Every input ends with a word that hands the move to the engine.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>
#include <string>

#include "book/opening_book.h"
#include "driver/command_loop.h"
#include "driver/engine_state.h"
#include "platform/command_tokens.h"
#include "position/board.h"
#include "position/notation.h"
#include "position/setup.h"
#include "search/root_state.h"
#include "search/search_limits.h"
#include "search/time_control.h"
#include "search/transposition.h"
#include "support/fixtures.h"

namespace {

// The commands leave their results in globals, so each case first resets the settings, the
// search's position and the game record; otherwise it would see what the case before it left. The
// input then goes through run() into the command loop, and the case's check reads the same globals
// once the loop has come back.
void startFresh() {
    resetEngineState();
    setStartPosition();
    gameSetBoard(game, InitialBoard, White);
}

// The loop's return value is dropped: a case judges only the state left behind.
void run(const std::string& input) {
    feedStandardInput(input.c_str());
    commandLoop();
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The check captures nothing and reads the globals, so it only makes sense after the input has
// been run.
struct CommandCase {
    const char* name;
    std::string input;
    std::function<void()> check;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failure would
// show the struct as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class CommandLoopTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLoopTest, LeavesTheExpectedState) {
    startFresh();
    run(GetParam().input);
    GetParam().check();
}

// A mate announced in the last game must not cut the first searches of the next one short.
TEST(CommandLoop, NewForgetsTheLastMate) {
    startFresh();
    // Planted after startFresh(), so that only the commands run next can clear it.
    rootState.lastMateScore = 29990;
    run("new\ngo\n");
    EXPECT_EQ(rootState.lastMateScore, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, CommandLoopTest,
    ::testing::Values(
        CommandCase{"LevelMovesPerPeriod", "level 40 5 0\njoue\n",
                    [] {
                        EXPECT_EQ(gameClock.baseTime, 291);
                        EXPECT_EQ(gameClock.remainingTime, 291);
                        EXPECT_EQ(gameClock.movesToGo, 40);
                        EXPECT_EQ(gameClock.controlMoves, 40);
                        EXPECT_EQ(gameClock.controlTime, 291);
                        EXPECT_EQ(gameClock.timePerMove, 7);
                        EXPECT_EQ(gameClock.suddenDeath, 0);
                        EXPECT_EQ(gameClock.fixedTimeMode, 0);
                    }},
        CommandCase{"LevelSuddenDeathWithIncrement", "level 0 2 12\njoue\n",
                    [] {
                        EXPECT_EQ(gameClock.suddenDeath, 1);
                        EXPECT_EQ(gameClock.movesPerControl, 1000);
                        EXPECT_EQ(gameClock.levelMoves, 0);
                        EXPECT_EQ(gameClock.baseTime, 116);
                        EXPECT_EQ(gameClock.incrementTime, 12);
                        EXPECT_EQ(gameClock.timePerMove, 12);
                    }},
        // Whole minutes count 58.2 seconds, the seconds of a minutes:seconds base count as such.
        CommandCase{"LevelMinutesSecondsBase", "level 0 2:30 0\njoue\n",
                    [] {
                        EXPECT_EQ(gameClock.baseTime, 146);
                        EXPECT_EQ(gameClock.remainingTime, 146);
                        EXPECT_EQ(gameClock.timePerMove, 0);  // 146 / 1000
                    }},
        CommandCase{"LevelSecondsOnly", "level 0 0:30 0\njoue\n",
                    [] {
                        EXPECT_EQ(gameClock.baseTime, 30);
                        EXPECT_EQ(gameClock.remainingTime, 30);
                        EXPECT_EQ(gameClock.remainingMilliseconds, 30000);
                    }},
        CommandCase{"LevelPeriodOfMinutesAndSeconds", "level 40 1:30 0\njoue\n",
                    [] {
                        EXPECT_EQ(gameClock.baseTime, 88);
                        EXPECT_EQ(gameClock.controlTime, 88);
                        EXPECT_EQ(gameClock.movesToGo, 40);
                    }},
        // A tenth of a second a move: the whole seconds plan the move, the millisecond clock
        // earns the tenth.
        CommandCase{"LevelDecimalIncrement", "level 0 0:10 0.1\njoue\n",
                    [] {
                        EXPECT_EQ(gameClock.baseTime, 10);
                        EXPECT_EQ(gameClock.incrementTime, 0);
                        EXPECT_EQ(gameClock.incrementFraction, 100);
                        chargeMoveTime(0, 0);
                        EXPECT_EQ(gameClock.remainingMilliseconds, 10000 + 100 - MoveLatencyAllowance);
                    }},
        CommandCase{"LevelDecimalIncrementAboveASecond", "level 0 1 2.55\njoue\n",
                    [] {
                        EXPECT_EQ(gameClock.incrementTime, 2);
                        EXPECT_EQ(gameClock.incrementFraction, 550);
                        EXPECT_EQ(gameClock.timePerMove, 2);
                    }},
        CommandCase{"TimeInHundredths", "time 12345\njoue\n",
                    [] { EXPECT_EQ(gameClock.remainingTime, 123); }},
        CommandCase{"NegativeTime", "time -50\njoue\n", [] { EXPECT_EQ(gameClock.remainingTime, 0); }},
        CommandCase{"PonderSwallowsTime", "ponder time 500\njoue\n",
                    [] { EXPECT_EQ(gameClock.remainingTime, 1800); }},
        CommandCase{"SdWithLetterKeepsDepth", "sd x\njoue\n",
                    [] {
                        EXPECT_EQ(searchLimits.maxDepth, 64);
                        EXPECT_EQ(gameClock.fixedMoveTime, 10000);
                        EXPECT_EQ(gameClock.fixedTimeMode, 1);
                    }},
        CommandCase{"SdDepth", "sd 7\njoue\n", [] { EXPECT_EQ(searchLimits.maxDepth, 7); }},
        CommandCase{"ConsoleSettings", "niveau 9\ntemps_fixe 4\ntrm 2\njoue\n",
                    [] {
                        EXPECT_EQ(searchLimits.maxDepth, 64);  // temps_fixe restores the depth limit
                        EXPECT_EQ(gameClock.fixedMoveTime, 4);
                        EXPECT_EQ(gameClock.remainingTime, 120);
                    }},
        CommandCase{"ModeToggles",
                    "mode 5\nmode 5\nmode 2\nmode 8\nmode 11 3\nmode 7\nmode 3\nmode -1\njoue\n",
                    [] {
                        EXPECT_EQ(searchLimits.hashEnabled, 1);
                        EXPECT_EQ(searchLimits.ponderEnabled, 1);
                        EXPECT_EQ(searchLimits.clearHashBeforeSearch, 1);
                        EXPECT_EQ(searchLimits.nullMoveR, 3);
                        EXPECT_EQ(engine.modeFlags[7], 0);
                    }},
        // A reduction below 0 would make the null move search deeper than its node.
        CommandCase{"ModeNullMoveOutOfRange", "mode 11 -2\nmode 11 64\nmode 11 0\nmode 11 -1\njoue\n",
                    [] { EXPECT_EQ(searchLimits.nullMoveR, 0); }},
        CommandCase{"HardEasyFritz", "hard\nfritz\njoue\n",
                    [] {
                        EXPECT_EQ(searchLimits.ponderEnabled, 1);
                        EXPECT_EQ(interfaceStyle.fritzMode, 1);
                    }},
        CommandCase{"ExitSetsQuitAndGoesOn", "exit\njoue\n", [] { EXPECT_EQ(engine.quitRequested, 1); }},
        CommandCase{"ForceTwoMovesThenGo", "force\ne2e4\ne7e5\ngo\n",
                    [] {
                        EXPECT_EQ(game.plyCount, 2);
                        EXPECT_EQ(game.sideToMove, White);
                        EXPECT_EQ(game.engineSide, White);
                        EXPECT_EQ(historyPly, 2);
                    }},
        CommandCase{"OpponentMoveHandsOver", "e2e4\n",
                    [] {
                        EXPECT_EQ(game.plyCount, 1);
                        EXPECT_EQ(game.board[E4], Pawn);
                        EXPECT_EQ(game.board[E2], 0);
                        EXPECT_EQ(game.engineSide, Black);
                    }},
        CommandCase{"BlackThenGo", "black\ngo\n",
                    [] {
                        EXPECT_EQ(game.sideToMove, Black);
                        EXPECT_EQ(game.engineSide, Black);
                    }},
        CommandCase{"CouleurAtTheStart", "couleur\n", [] { EXPECT_EQ(game.engineSide, White); }},
        CommandCase{"NewDropsTheGame", "force\ne2e4\nd7d5\nnew\ngo\n",
                    [] {
                        EXPECT_EQ(game.plyCount, 0);
                        EXPECT_EQ(game.board[E2], Pawn);
                    }},
        // Only the side to move's legal moves are taken, in force mode too: a pawn jumping,
        // a bishop through its own pawn, castling through pieces, the other side's move, a
        // promotion letter on another move or an unknown piece.
        CommandCase{"IllegalMovesInForceModeChangeNothing",
                    "force\ne2e5\nf1c4\ne1g1\ne7e5\ne2e4q\ne2e4\ne2e4\ng8f6\nf6e4\ngo\n",
                    [] {
                        EXPECT_EQ(game.plyCount, 2);
                        EXPECT_EQ(game.board[E4], Pawn);
                        EXPECT_EQ(game.board[F6], -Knight);
                        EXPECT_EQ(game.board[E5], 0);
                        EXPECT_EQ(game.board[F1], Bishop);
                        EXPECT_EQ(game.sideToMove, White);
                    }},
        // After a refused set-up the interface's position is not ours: its moves are refused
        // until the next "new", and the game stays as it was.
        CommandCase{
            "RefusedSetUpKeepsTheGame",
            "force\ne2e4\nsetboard 8/8/8/8/8/8/1k6/K7 w - -\ne7e5\nedit\n#\nQd1\nc\nKe8\n.\ne7e5\njoue\n",
            [] {
                EXPECT_EQ(game.plyCount, 1);
                EXPECT_EQ(game.board[E4], Pawn);
                EXPECT_EQ(game.board[E7], -Pawn);
                EXPECT_EQ(game.startBoard[E2], Pawn);
                EXPECT_EQ(game.sideToMove, Black);
                EXPECT_TRUE(setUpPositionRefused());
            }},
        CommandCase{"NewEndsTheRefusal", "setboard 8/8/8/8/8/8/8/8 w - -\nnew\ne2e4\n",
                    [] {
                        EXPECT_FALSE(setUpPositionRefused());
                        EXPECT_EQ(game.plyCount, 1);
                    }},
        CommandCase{"RefusedMovesChangeNothing", "e3e4\ni2i4\ne1e8\njoue\n",
                    [] {
                        EXPECT_EQ(game.plyCount, 0);
                        EXPECT_EQ(game.board[E8], -King);
                    }},
        // "new" leaves force mode, as interfaces expect: White's first move hands over.
        CommandCase{"NewLeavesForceMode", "force\nnew\ne2e4\n",
                    [] {
                        EXPECT_EQ(game.plyCount, 1);
                        EXPECT_EQ(game.engineSide, Black);
                    }}),
    [](const ::testing::TestParamInfo<CommandCase>& p) { return std::string(p.param.name); });

// The same loop under protocol 2 (what the shipped configuration sets).
class Protocol2LoopTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Protocol2LoopTest, LeavesTheExpectedState) {
    startFresh();
    interfaceStyle.protocol = 2;
    run(GetParam().input);
    GetParam().check();
    interfaceStyle.protocol = 1;
}

INSTANTIATE_TEST_SUITE_P(
    Protocol2, Protocol2LoopTest,
    ::testing::Values(
        // "st": seconds a move; the depth limit stays as it was ("sd 9": nine plies, iterations
        // below 10).
        CommandCase{"St", "sd 9\nst 7\njoue\n",
                    [] {
                        EXPECT_EQ(gameClock.fixedMoveTime, 7);
                        EXPECT_EQ(gameClock.fixedTimeMode, 1);
                        EXPECT_EQ(searchLimits.maxDepth, 10);
                    }},
        // "sd" beside a clock limits the depth to its plies and keeps the clock.
        CommandCase{"SdKeepsTheClock", "level 40 5 0\nsd 6\njoue\n",
                    [] {
                        EXPECT_EQ(searchLimits.maxDepth, 7);
                        EXPECT_EQ(gameClock.fixedTimeMode, 0);
                        EXPECT_EQ(gameClock.remainingTime, 291);
                    }},
        // A new game: no depth limit, force mode left, the period's clock started afresh.
        CommandCase{"NewLiftsTheDepthLimit", "level 40 5 0\ntime 100\nsd 5\nforce\nnew\ne2e4\n",
                    [] {
                        EXPECT_EQ(searchLimits.maxDepth, UnlimitedDepth);
                        EXPECT_EQ(gameClock.remainingTime, 291);
                        EXPECT_EQ(gameClock.movesToGo, 40);
                        EXPECT_EQ(game.plyCount, 1);
                    }},
        CommandCase{"UndoAndRemove", "force\ne2e4\ne7e5\ng1f3\nundo\nremove\ng1f3\ngo\n",
                    [] {
                        EXPECT_EQ(game.plyCount, 1);
                        EXPECT_EQ(game.board[F3], Knight);
                        EXPECT_EQ(game.board[E2], Pawn);
                        EXPECT_EQ(game.board[E7], -Pawn);
                        EXPECT_EQ(game.sideToMove, Black);
                    }},
        // With Black to move the engine takes White and waits for Black's move.
        CommandCase{"Playother", "force\ne2e4\nplayother\nd7d5\n",
                    [] {
                        EXPECT_EQ(game.engineSide, White);
                        EXPECT_EQ(game.plyCount, 2);
                    }},
        CommandCase{"MemoryAndOptions",
                    "memory 64\noption Seuil d'abandon=0\noption Livre d'ouverture=0\n"
                    "option Livre en mode tournoi=1\noption Cache des finales (Mo)=0\njoue\n",
                    [] {
                        // 2^20 slot pairs of 32 bytes and the pawn hash table within 64 MiB.
                        EXPECT_EQ(engine.hashSizeLog2, 20);
                        EXPECT_EQ(engine.resignThreshold, INT_MIN);
                        EXPECT_FALSE(bookWanted());
                        EXPECT_EQ(bookTournament(), 1);
                        EXPECT_EQ(engine.tablebaseCacheBytes, 0);
                        setBookWanted(true);
                        setBookTournament(0);
                        feedStandardInput("memory 1\njoue\n");
                        commandLoop();
                        EXPECT_EQ(engine.hashSizeLog2, 14);
                        ASSERT_TRUE(allocateTranspositionTable(15));
                    }},
        // The result's comment is the rest of its line, braces or not: the next line is read.
        CommandCase{"ResultReadsItsLine", "force\ne2e4\nresult 1-0 {no brace\ne2e4\n",
                    [] {
                        EXPECT_EQ(game.plyCount, 1);
                        EXPECT_EQ(game.board[E4], Pawn);
                    }}),
    [](const ::testing::TestParamInfo<CommandCase>& p) { return std::string(p.param.name); });

}  // namespace
