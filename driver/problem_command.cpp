#include "driver/problem_command.h"

#include <cstdio>

#include "book/epd_problem.h"
#include "book/saved_game.h"
#include "driver/engine_move.h"
#include "driver/engine_state.h"
#include "eval/pawn_hash.h"
#include "platform/command_tokens.h"
#include "platform/input.h"
#include "position/board.h"
#include "position/setup.h"
#include "search/move_ordering.h"
#include "search/root_state.h"
#include "search/search_limits.h"
#include "search/time_control.h"
#include "search/transposition.h"

namespace {

// Problem `number` of the EPD file (counted from 1): set up, and the engine's move in it.
void playProblem(const char* fileName, int number) {
    const ProblemLoad load = loadProblem(fileName, number, game);
    // A number below 1 has been reported and nothing is played.
    if (load == ProblemLoad::BadNumber) return;
    // At the console the engine then moves from the initial position; the one-shot diagram
    // mode has nothing to show and does not spend its ten minutes on it.
    if (load == ProblemLoad::NotLoaded && engine.epd2diagMode) return;
    gameRestart(game);
    loadGameIntoPosition(game);

    // The engine plays the side to move, in a search that remembers nothing of earlier ones.
    gameSetSide(game, game.sideToMove);
    gameEngineTakesSide(game);
    clearPawnHash();
    clearTranspositionTable();
    clearHistory();
    playEngineMove(-1, -1, ' ');
}

}  // namespace

void runProblem() {
    char fileName[TokenSize] = "EPD2DIAG.epd";
    int number = 1;
    if (!engine.epd2diagMode) {
        std::printf("Nom du fichier fen :");
        std::fflush(stdout);
        if (!readCommandToken(fileName)) return;
        std::printf("Numero du probleme :");
        std::fflush(stdout);
        number = 0;  // a word that is no number is refused below
        readIntegerArgument(number);
        if (inputClosed()) return;
    }

    // The problem is played aside: the game in progress comes back afterwards with its clock,
    // the book's count of searches without a book move, and what the engine announced in it.
    const SavedGame savedGame;
    const GameClock clock = clockState();
    const GameMemory memory = gameMemory();
    const int resignCount = engine.resignCount;
    playProblem(fileName, number);
    restoreClock(clock);
    restoreGameMemory(memory);
    engine.resignCount = resignCount;
}
