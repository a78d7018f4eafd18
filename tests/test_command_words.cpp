// The one table of command words, as the command loop (between moves) and the search's poll
// read it, and the end of the input as both readers meet it: they come back, never end the
// process themselves.
#include <gtest/gtest.h>

#include "driver/command_loop.h"
#include "driver/engine_state.h"
#include "platform/command_tokens.h"
#include "platform/input.h"
#include "position/board.h"
#include "position/notation.h"
#include "position/setup.h"
#include "search/command_words.h"
#include "search/ponder.h"
#include "search/search_command.h"
#include "search/search_state.h"
#include "support/fixtures.h"

namespace {

TEST(CommandWords, EachReaderTakesItsOwnWords) {
    struct Case {
        const char* word;
        Command betweenMoves, duringSearch;
    };
    const Case cases[] = {
        {"quit", Command::Quit, Command::Quit},
        {"quitte", Command::Quit, Command::Unknown},
        {"?", Command::MoveNow, Command::MoveNow},
        // Between moves any word starting with "?" is the question; during a search only "?".
        {"?x", Command::MoveNow, Command::Unknown},
        {"stop", Command::Unknown, Command::Stop},
        {".", Command::Unknown, Command::Continue},
        {"continue", Command::Unknown, Command::Continue},
        {"tr", Command::Unknown, Command::Tr},
        {"trm", Command::Trm, Command::Trm},
        {"time", Command::Time, Command::Time},
        {"horloge", Command::Horloge, Command::Horloge},
        // Whole words: neither is taken for the other.
        {"temps", Command::Temps, Command::Unknown},
        {"temps_fixe", Command::TempsFixe, Command::Unknown},
        {"perf", Command::Perf, Command::Unknown},
        {"perft", Command::Perft, Command::Unknown},
        {"Quit", Command::Unknown, Command::Unknown},
        {"new", Command::New, Command::Unknown},
        {"draw", Command::Refused, Command::Unknown},
        {"commentaire", Command::Ignored, Command::Unknown},
        // Moves: between moves a fourth character that is a digit, during a search squares.
        {"e2e4", Command::CoordinateMove, Command::CoordinateMove},
        {"e7e8q", Command::CoordinateMove, Command::CoordinateMove},
        {"ab12", Command::CoordinateMove, Command::Unknown},
        {"e2e", Command::Unknown, Command::Unknown},
        {"1234", Command::Number, Command::Unknown},
        {"-5", Command::Unknown, Command::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classifyCommandWord(c.word, CommandPlace::BetweenMoves), c.betweenMoves) << c.word;
        EXPECT_EQ(classifyCommandWord(c.word, CommandPlace::DuringSearch), c.duringSearch) << c.word;
    }
}

void startFresh() {
    resetEngineState();
    setStartPosition();
    gameSetBoard(game, InitialBoard, White);
}

// Protocol 2 adds its words and reads every word during a search as the loop does; the
// protocol-1 meanings of "draw", "exit", "?" and "." give way to protocol 2's.
TEST(CommandWords, Protocol2Words) {
    struct Case {
        const char* word;
        Command protocol1, protocol2;
    };
    const Case cases[] = {
        {"protover", Command::Unknown, Command::Protover},
        {"st", Command::Unknown, Command::St},
        {"undo", Command::Unknown, Command::Undo},
        {"remove", Command::Unknown, Command::Remove},
        {"ping", Command::Unknown, Command::Ping},
        {"analyze", Command::Unknown, Command::Analyze},
        {"analyse", Command::Analyse, Command::Analyze},
        {"draw", Command::Refused, Command::Draw},
        {"exit", Command::Exit, Command::ExitAnalysis},
        {"?x", Command::MoveNow, Command::Unknown},
        {".", Command::Unknown, Command::Continue},
        {"name", Command::Unknown, Command::Informative},
        {"new", Command::New, Command::New},
        {"e2e4", Command::CoordinateMove, Command::CoordinateMove},
    };
    for (const Case& c : cases) {
        interfaceStyle.protocol = 1;
        EXPECT_EQ(classifyCommandWord(c.word, CommandPlace::BetweenMoves), c.protocol1) << c.word;
        interfaceStyle.protocol = 2;
        EXPECT_EQ(classifyCommandWord(c.word, CommandPlace::BetweenMoves), c.protocol2) << c.word;
        EXPECT_EQ(classifyCommandWord(c.word, CommandPlace::DuringSearch), c.protocol2) << c.word;
    }
    interfaceStyle.protocol = 1;
}

// The loop returns at the end of its input and on "quit", which closes the input: the words
// after it are never read.
TEST(CommandLoopEnd, EndOfInputAndQuitComeBack) {
    startFresh();
    feedStandardInput("new\n");
    EXPECT_EQ(commandLoop(), LoopEnd::SessionOver);
    EXPECT_TRUE(inputClosed());
    EXPECT_EQ(engine.quitRequested, 0);

    feedStandardInput("quit\nnew\n");
    EXPECT_EQ(commandLoop(), LoopEnd::SessionOver);
    EXPECT_EQ(engine.quitRequested, 1);
    char word[TokenSize];
    EXPECT_FALSE(readCommandToken(word));

    feedStandardInput("e2e4\n");
    EXPECT_FALSE(inputClosed());
    EXPECT_EQ(commandLoop(), LoopEnd::EngineToMove);
}

// During a search "quit" and the end of input (even inside the argument of a word) stop the
// search and close the input; other words leave the input open.
TEST(SearchCommandEnd, QuitAndEndOfInputStopTheSearch) {
    startFresh();
    struct Case {
        const char* input;
        bool closed;
    };
    for (const Case c : {Case{"quit\n", true}, Case{"", true}, Case{"time", true}, Case{"trm", true},
                         Case{"?\n", false}, Case{"new\n", false}}) {
        SCOPED_TRACE(c.input);
        feedStandardInput(c.input);
        searchState.stopSearch = 0;
        searchState.pondering = 0;
        handleSearchCommand();
        EXPECT_EQ(searchState.stopSearch, 1);
        EXPECT_EQ(inputClosed(), c.closed);
    }
    feedStandardInput("");
}

}  // namespace
