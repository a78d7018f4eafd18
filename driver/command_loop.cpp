#include "driver/command_loop.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "book/encyclopedia.h"
#include "book/position_line.h"
#include "driver/console_commands.h"
#include "driver/engine_state.h"
#include "driver/problem_command.h"
#include "driver/speed_test.h"
#include "platform/command_tokens.h"
#include "platform/input.h"
#include "platform/saturate.h"
#include "position/board.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/perft.h"
#include "position/setup.h"
#include "search/root_state.h"
#include "search/search_limits.h"
#include "search/time_control.h"
#include "search/transposition.h"

namespace {

// A set-up position was refused: the interface holds a position we do not, so its moves
// are refused until the next "new", "edit" or "setboard" (as the xboard protocol suggests).
bool positionRefused = false;

void unknownCommand(const char* token) {
    std::printf("Error (unknown command) : %s\n", token);
    std::fflush(stdout);
}

bool is(const char* token, const char* keyword) { return std::strcmp(token, keyword) == 0; }

void newGame(bool touchBook) {
    positionRefused = false;
    setStartPosition();
    forgetLastMate();
    if (touchBook && searchLimits.bookState != 0) searchLimits.bookState = 1;
    gameSetBoard(game, InitialBoard, White);
    loadGameIntoPosition(game);
}

void level() {
    readIntegerArgument(gameClock.movesPerControl);
    // The base is minutes or minutes:seconds ("level 0 0:30 0"). Whole minutes count 58.2
    // seconds, a margin for the interface's own delays; the seconds of the form count as such.
    int minutes = 0, seconds = 0;
    readMinutesSecondsArgument(minutes, seconds);
    gameClock.baseTime = saturateToInt((long long)minutes * 5820 / 100 + seconds);
    if (gameClock.movesPerControl == 0) {
        gameClock.suddenDeath = 1;
        gameClock.controlMoves = 0;
        gameClock.controlTime = 0;
    } else {
        gameClock.suddenDeath = 0;
        gameClock.controlMoves = gameClock.movesPerControl;
        gameClock.controlTime = gameClock.baseTime;
    }
    gameClock.levelMoves = gameClock.movesPerControl;
    // The increment may have decimals ("level 0 0:10 0.1").
    int64_t increment = 1000LL * gameClock.incrementTime + gameClock.incrementFraction;
    readThousandthsArgument(increment);
    setIncrementMilliseconds(increment);
    restartClock();
    if (gameClock.incrementTime == 0)
        gameClock.timePerMove = saturateToInt(
            ((long long)gameClock.baseTime - (long long)gameClock.timeMargin * gameClock.movesPerControl) /
            gameClock.movesPerControl);
    else
        gameClock.timePerMove = saturateToInt((long long)gameClock.incrementTime - gameClock.timeMargin);
}

void illegalMove(const char* reason, const char* token) {
    if (reason)
        std::printf("Illegal move (%s): %s\n", reason, token);
    else
        std::printf("Illegal move: %s\n", token);
    std::fflush(stdout);
}

// A move of the opponent (or of either side in force mode). Returns true when the engine is
// now to move.
bool opponentMove(const char* token, bool forceMode) {
    if (squareFromText(token) < 0 || squareFromText(token + 2) < 0) {
        unknownCommand(token);
        return false;
    }
    if (positionRefused) {
        illegalMove("position refusée", token);
        return false;
    }
    // Only a legal move of the side to move is taken, whatever the interface: any other would
    // leave a position the engine cannot play from. The game then stays as it was.
    gameMakeRoom(game);
    loadGameIntoPosition(game);
    moveListStart[0] = moveStack;
    generateLegalMoves(game.sideToMove, 0);
    if (findTextMove(moveListStart[0], moveListStart[1], token) == 0) {
        illegalMove(nullptr, token);
        return false;
    }
    std::printf("%d. %s\n", gameMoveNumber(game, game.plyCount), token);
    std::fflush(stdout);
    if (!applyTextMove(game, token)) return false;
    if (forceMode) return false;
    loadGameIntoPosition(game);
    return true;
}

// What the loop does after a command: read the next word, or hand the move to the engine.
enum class Next { ReadOn, EngineToMove };

struct LoopState {
    char* token;  // the command word; a handler may read further words into it
    bool forceMode;
};

struct Command {
    const char* keyword;
    Next (*handler)(LoopState&);
};

Next ignored(LoopState&) { return Next::ReadOn; }

Next quitNow(LoopState&) {
    engine.quitRequested = 1;
    endProcess();
}

Next refused(LoopState& s) {
    unknownCommand(s.token);
    return Next::ReadOn;
}

template <void (*Action)()>
Next run(LoopState&) {
    Action();
    return Next::ReadOn;
}

Next perftCommand(LoopState&) {
    int depth = 0;
    if (!readIntegerArgument(depth)) return Next::ReadOn;
#ifdef TORVIK_FUZZING
    depth = std::min(depth, 3);  // a fuzzed input runs in milliseconds
#endif
    perft(depth);
    return Next::ReadOn;
}

Next couleur(LoopState&) {
    gameSetSide(game, game.engineSide);
    return Next::EngineToMove;
}

Next setboard(LoopState&) {
    char line[512];
    readRestOfLine(line, sizeof line);
    positionRefused = !readPositionLine(line);
    if (!positionRefused) {
        gameRestart(game);
        loadGameIntoPosition(game);
    }
    return Next::ReadOn;
}

Next encyclopedie(LoopState&) {
    char file[TokenSize];
    readCommandToken(file);
    // The builder needs the memory of the search tables; the engine must be able to search
    // again right after it.
    releaseTranspositionTable();
    buildEncyclopedia(file);
    if (!allocateTranspositionTable(engine.hashSizeLog2)) {
        std::printf("ERREUR : table de hachage impossible à allouer (Size=%d)\n", engine.hashSizeLog2);
        std::fflush(stdout);
    }
    return Next::ReadOn;
}

Next fritz(LoopState&) {
    interfaceStyle.fritzMode = 1;
    return Next::ReadOn;
}

Next result(LoopState& s) {
    // The result comment ends with "}".
    do readCommandToken(s.token);
    while (!std::strchr(s.token, '}'));
    newGame(false);
    return Next::ReadOn;
}

Next ponderWord(LoopState& s) {
    readCommandToken(s.token);
    return Next::ReadOn;
}

Next easy(LoopState&) {
    searchLimits.ponderEnabled = 0;
    return Next::ReadOn;
}

Next hard(LoopState&) {
    searchLimits.ponderEnabled = 1;
    return Next::ReadOn;
}

Next newCommand(LoopState&) {
    newGame(true);
    return Next::ReadOn;
}

Next analyse(LoopState&) {
    unknownCommand("analyse");
    return Next::ReadOn;
}

Next exitCommand(LoopState&) {
    engine.quitRequested = 1;
    return Next::ReadOn;
}

Next moveNow(LoopState&) {
    unknownCommand("?");
    return Next::ReadOn;
}

Next edit(LoopState&) {
    positionRefused = !editBoard(game);
    return Next::ReadOn;
}

Next force(LoopState& s) {
    s.forceMode = true;
    return Next::ReadOn;
}

Next go(LoopState&) {
    loadGameIntoPosition(game);
    gameEngineTakesSide(game);
    loadGameIntoPosition(game);
    return Next::EngineToMove;
}

Next white(LoopState&) {
    gameSetSide(game, White);
    return Next::ReadOn;
}

Next black(LoopState&) {
    gameSetSide(game, Black);
    return Next::ReadOn;
}

Next sd(LoopState&) {
    readIntegerArgument(searchLimits.maxDepth);
    gameClock.fixedMoveTime = 10000;
    gameClock.fixedTimeMode = 1;
    return Next::ReadOn;
}

Next timeCommand(LoopState&) {
    int hundredths = 0;
    if (readIntegerArgument(hundredths)) setClockHundredths(hundredths);
    return Next::ReadOn;
}

// The command table, looked up in this order. Every keyword matches the whole word, except
// "?", which matches any word starting with it; a word that matches none is a move when its
// fourth character is a digit, else unknown.
constexpr Command Commands[] = {
    {"quitte", quitNow},
    {"mode", run<commandMode>},
    {"commentaire", ignored},
    {"niveau", run<commandNiveau>},
    {"temps_fixe", run<commandTempsFixe>},
    {"temps", run<commandTemps>},
    {"horloge", run<commandHorloge>},
    {"configuration", run<commandConfiguration>},
    {"trm", run<commandTrm>},
    {"probleme", run<runProblem>},
    {"automatique", ignored},
    {"affiche", ignored},
    {"perf", run<speedTest>},
    {"perft", perftCommand},
    {"liste_partie", ignored},
    {"liste_pgn", ignored},
    {"sauve_partie", ignored},
    {"lire_partie", ignored},
    {"sauve_pgn", ignored},
    {"lire_pgn", ignored},
    {"lire_fen", ignored},
    {"sauve_fen", ignored},
    {"liste_coup", ignored},
    {"joue", [](LoopState&) { return Next::EngineToMove; }},
    {"couleur", couleur},
    {"setboard", setboard},
    {"encyclopedie", encyclopedie},
    {"xboard", ignored},
    {"fritz", fritz},
    {"result", result},
    {"ponder", ponderWord},
    {"easy", easy},
    {"hard", hard},
    {"quit", quitNow},
    {"new", newCommand},
    {"reset", run<clearTranspositionTable>},
    {"analyse", analyse},
    {"exit", exitCommand},
    {"post", ignored},
    {"?", moveNow},
    {"edit", edit},
    {"force", force},
    {"go", go},
    {"white", white},
    {"black", black},
    {"level", run<level>},
    {"sd", sd},
    {"time", timeCommand},
    {"draw", refused},
    {"adjourn", refused},
};

const Command* findCommand(const char* token) {
    for (const Command& c : Commands) {
        const bool firstCharacter = c.keyword[0] == '?';
        if (firstCharacter ? token[0] == '?' : is(token, c.keyword)) return &c;
    }
    return nullptr;
}

}  // namespace

void commandLoop() {
    loadGameIntoPosition(game);

    char token[TokenSize];
    LoopState state{token, false};
    for (;;) {
        readCommandToken(token);
        if (std::isdigit(static_cast<unsigned char>(token[0]))) continue;  // arguments we do not know
        std::fflush(stdout);

        if (const Command* command = findCommand(token)) {
            if (command->handler(state) == Next::EngineToMove) return;
        } else if (std::strlen(token) >= 4 && std::isdigit(static_cast<unsigned char>(token[3]))) {
            if (opponentMove(token, state.forceMode)) return;
        } else {
            unknownCommand(token);
        }
    }
}

bool setUpPositionRefused() { return positionRefused; }
