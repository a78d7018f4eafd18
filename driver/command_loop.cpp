#include "driver/command_loop.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/encyclopedia.h"
#include "book/epd_problem.h"
#include "book/position_line.h"
#include "driver/command_input.h"
#include "driver/console_commands.h"
#include "driver/engine_state.h"
#include "driver/saturate.h"
#include "platform/input.h"
#include "position/board.h"
#include "position/movegen.h"
#include "position/notation.h"
#include "position/perft.h"
#include "position/setup.h"
#include "search/transposition.h"

namespace {

void unknownCommand(const char* token) {
    std::printf("Error (unknown command) : %s\n", token);
    std::fflush(stdout);
}

bool is(const char* token, const char* keyword) { return std::strcmp(token, keyword) == 0; }

void newGame(bool touchBook) {
    setStartPosition();
    if (touchBook && engine.bookState != 0) engine.bookState = 1;
    gameSetBoard(game, InitialBoard, White);
    loadGameIntoPosition(game);
}

void level() {
    readIntegerArgument(engine.movesPerControl);
    char base[TokenSize];
    readCommandToken(base);
    // Only the minutes of a minutes:seconds base count.
    long long minutes = std::strtoll(base, nullptr, 10);
    if (minutes > 1000000000LL) minutes = 1000000000LL;  // keeps the product below overflow
    if (minutes < -1000000000LL) minutes = -1000000000LL;
    engine.baseTime = saturateToInt(minutes * 5820 / 100);
    if (engine.movesPerControl == 0) {
        engine.suddenDeath = 1;
        engine.controlMoves = 0;
        engine.controlTime = 0;
    } else {
        engine.suddenDeath = 0;
        engine.controlMoves = engine.movesPerControl;
        engine.controlTime = engine.baseTime;
    }
    engine.levelMoves = engine.movesPerControl;
    readIntegerArgument(engine.incrementTime);
    engine.movesToGo = engine.movesPerControl;
    engine.remainingTime = engine.baseTime;
    if (engine.suddenDeath) engine.movesPerControl = 1000;
    engine.fixedTimeMode = 0;
    if (engine.incrementTime == 0)
        engine.timePerMove = saturateToInt(((long long)engine.baseTime - (long long)engine.timeMargin * engine.movesPerControl) /
                                      engine.movesPerControl);
    else
        engine.timePerMove = saturateToInt((long long)engine.incrementTime - engine.timeMargin);
}

// A move of the opponent. Returns true when the engine is now to move.
bool opponentMove(const char* token, const Move* listBegin, const Move* listEnd, bool forceMode) {
    int from = squareFromText(token), to = squareFromText(token + 2);
    if (from < 0 || to < 0) {
        unknownCommand(token);
        return false;
    }
    // The interface is trusted to send legal moves, but a move from an empty square or onto a
    // king would leave a position the engine cannot play from.
    if (game.board[from] == 0 || game.board[to] == King || game.board[to] == -King) {
        std::printf("Coup refusé : %s\n", token);
        std::fflush(stdout);
        return false;
    }
    if (game.plyCount >= MaxGamePlies - 1) {
        std::printf("Coup refusé : la partie est pleine (%s)\n", token);
        std::fflush(stdout);
        return false;
    }
    matchLegalMove(listBegin, listEnd, token);  // the move is taken whether it matched or not
    std::printf("%d. %s\n", historyPly / 2 + 1, token);
    std::fflush(stdout);
    if (!applyTextMove(game, token)) return false;
    if (forceMode) return false;
    loadGameIntoPosition(game);
    return true;
}

}  // namespace

void commandLoop() {
    bool forceMode = false;
    loadGameIntoPosition(game);

    // The opponent's pseudo-legal moves, quiet ones first.
    int opponent = game.engineSide ^ 1;
    moveListStart[0] = moveStack;
    Move* listEnd = generateQuiets(0, opponent, moveStack);
    listEnd = generateCaptures(0, opponent, listEnd);
    moveListStart[1] = listEnd;
    const Move* listBegin = moveStack;

    char token[TokenSize];
    for (;;) {
        readCommandToken(token);
        if (std::isdigit(static_cast<unsigned char>(token[0]))) continue;  // arguments we do not know
        std::fflush(stdout);

        if (is(token, "quitte")) {
            engine.quitRequested = 1;
            endProcess();
        } else if (is(token, "mode")) {
            commandMode();
        } else if (is(token, "commentaire")) {
        } else if (is(token, "niveau")) {
            commandNiveau();
        } else if (is(token, "temps_fixe")) {
            commandTempsFixe();
        } else if (is(token, "temps")) {
            commandTemps();
        } else if (is(token, "horloge")) {
            commandHorloge();
        } else if (is(token, "trm")) {
            commandTrm();
        } else if (is(token, "probleme")) {
            runProblem();
        } else if (is(token, "automatique") || is(token, "affiche")) {
        } else if (is(token, "perf")) {
            speedTest();
        } else if (is(token, "perft")) {
            int depth = 0;
            if (readIntegerArgument(depth)) perft(depth);
        } else if (is(token, "liste_partie") || is(token, "liste_pgn") || is(token, "sauve_partie") ||
                   is(token, "lire_partie") || is(token, "sauve_pgn") || is(token, "lire_pgn") ||
                   is(token, "lire_fen") || is(token, "sauve_fen") || is(token, "liste_coup")) {
        } else if (is(token, "joue")) {
            return;
        } else if (is(token, "couleur")) {
            gameSetSide(game, game.engineSide);
            return;
        } else if (is(token, "setboard")) {
            char line[512];
            readRestOfLine(line, sizeof line);
            if (readPositionLine(line)) {
                gameRestart(game);
                loadGameIntoPosition(game);
            }
        } else if (is(token, "encyclopedie")) {
            char file[TokenSize];
            readCommandToken(file);
            // The builder needs the memory of the search tables; the engine must be able to
            // search again right after it.
            releaseTranspositionTable();
            buildEncyclopedia(file);
            if (!allocateTranspositionTable(engine.hashSizeLog2)) {
                std::printf("ERREUR : table de hachage impossible à allouer (Size=%d)\n", engine.hashSizeLog2);
                std::fflush(stdout);
            }
        } else if (is(token, "xboard")) {
        } else if (is(token, "fritz")) {
            engine.fritzMode = 1;
        } else if (is(token, "result")) {
            // The result comment ends with "}".
            do readCommandToken(token);
            while (!std::strchr(token, '}'));
            newGame(false);
        } else if (is(token, "ponder")) {
            readCommandToken(token);
        } else if (is(token, "easy")) {
            engine.ponderEnabled = 0;
        } else if (is(token, "hard")) {
            engine.ponderEnabled = 1;
        } else if (is(token, "quit")) {
            engine.quitRequested = 1;
            endProcess();
        } else if (is(token, "new")) {
            newGame(true);
        } else if (is(token, "reset")) {
            clearTranspositionTable();
        } else if (is(token, "analyse")) {
            unknownCommand("analyse");
        } else if (is(token, "exit")) {
            engine.quitRequested = 1;
        } else if (is(token, "post")) {
        } else if (token[0] == '?') {
            unknownCommand("?");
        } else if (is(token, "edit")) {
            editBoard(game);
        } else if (is(token, "force")) {
            forceMode = true;
        } else if (is(token, "go")) {
            loadGameIntoPosition(game);
            gameEngineTakesSide(game);
            loadGameIntoPosition(game);
            return;
        } else if (is(token, "white")) {
            gameSetSide(game, White);
        } else if (is(token, "black")) {
            gameSetSide(game, Black);
        } else if (is(token, "level")) {
            level();
        } else if (is(token, "sd")) {
            readIntegerArgument(engine.maxDepth);
            engine.fixedMoveTime = 10000;
            engine.fixedTimeMode = 1;
        } else if (is(token, "time")) {
            int hundredths = 0;
            if (readIntegerArgument(hundredths)) engine.remainingTime = hundredths / 100;
        } else if (is(token, "draw") || is(token, "adjourn")) {
            unknownCommand(token);
        } else if (std::strlen(token) >= 4 && std::isdigit(static_cast<unsigned char>(token[3]))) {
            if (opponentMove(token, listBegin, listEnd, forceMode)) return;
        } else {
            unknownCommand(token);
        }
    }
}
