#include "driver/startup.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "book/encyclopedia.h"
#include "book/opening_book.h"
#include "driver/command_loop.h"
#include "driver/engine_move.h"
#include "driver/engine_state.h"
#include "driver/problem_command.h"
#include "egtb/registry.h"
#include "platform/clock.h"
#include "platform/config.h"
#include "platform/config_location.h"
#include "platform/input.h"
#include "platform/paths.h"
#include "platform/saturate.h"
#include "platform/signals.h"
#include "position/board.h"
#include "position/notation.h"
#include "position/setup.h"
#include "position/signatures.h"
#include "position/tables.h"
#include "search/ponder.h"
#include "search/search_limits.h"
#include "search/time_control.h"
#include "search/transposition.h"

namespace {

void printBanner() {
    std::printf("/**************/\n");
    std::printf("/* %s %s */\n", ProgramName, ProgramVersion);
    std::printf("/**************/\n\n");
    std::fflush(stdout);
}

const char* const ConfigurationFileName = "Torvik4.ini";
// A Windows folder when the file names none: normally absent here, so no tables are found.
const char* const DefaultTablebasePath = "C:\\Tb";

// Into a PathSize buffer of EngineState, cut short if ever longer.
void storePath(char* out, const std::string& path) { std::snprintf(out, PathSize, "%s", path.c_str()); }

// The first configuration file found is read; one that is there but cannot be read is reported
// and passed over.
std::string findConfigurationFile(const std::string& directory) {
    for (const std::string& candidate : configurationCandidates(directory, ConfigurationFileName)) {
        const FileState state = fileState(candidate);
        if (state == FileState::Readable) return candidate;
        if (state == FileState::Unreadable) {
            std::printf("ERREUR : fichier de configuration illisible (%s)\n", candidate.c_str());
            std::fflush(stdout);
        }
    }
    return std::string();
}

// The settings of the configuration file (an INI file: [OpeningBook] Path, Tournament,
// BuildMemoryMb; [HashTable] Size; [Endgame] Path, CacheSizeMb), or their defaults without one.
void readConfiguration() {
    std::string directory = currentDirectory();
    // 260: the classic path limit; a deeper working directory is cut there.
    if (directory.size() > 260) directory.resize(260);
    const std::string file = findConfigurationFile(directory);
    storePath(engine.configurationFile, file);
    // Relative folders are taken in the file's own folder; the working directory's file keeps
    // them relative to the working directory, which is the same place.
    const std::string workingFile = directory + "/" + ConfigurationFileName;
    const std::string base = file.empty() || file == workingFile ? std::string() : folderOf(file);

    char written[128];
    readProfileString(file, "OpeningBook", "Path", directory.c_str(), written, sizeof written);
    // An empty Path names the working directory, as it does for the tablebases.
    storePath(engine.bookPath, written[0] == 0 ? directory : resolvePath(written, base));
    engine.tournamentBook = saturateToInt(readProfileInt(file, "OpeningBook", "Tournament", 0));
    // The book builder's table, in MiB: from 4 MiB to 1 TiB.
    const long long buildMb =
        readProfileInt(file, "OpeningBook", "BuildMemoryMb", DefaultEncyclopediaMemoryMb);
    engine.bookBuildBytes = (buildMb < 4 ? 4 : buildMb > (1LL << 20) ? 1LL << 20 : buildMb) << 20;
    // Size is the log2 of the entries of each transposition table.
    engine.hashSizeLog2 = saturateToInt(readProfileInt(file, "HashTable", "Size", 15));
    readProfileString(file, "Endgame", "Path", DefaultTablebasePath, written, sizeof written);
    // The default names no folder on this system; it is kept as it stands.
    storePath(engine.tablebasePath,
              std::strcmp(written, DefaultTablebasePath) == 0 ? written : resolvedFolderList(written, base));
    long long cacheMb = readProfileInt(file, "Endgame", "CacheSizeMb", 1);
    // Mebibytes to bytes; a value beyond any real memory is kept from overflowing.
    if (cacheMb > (1LL << 40)) cacheMb = 1LL << 40;
    if (cacheMb < -(1LL << 40)) cacheMb = -(1LL << 40);
    engine.tablebaseCacheBytes = cacheMb * (1LL << 20);
    // 1 (the default): the classic dialogue of protocol 1; 2, as the shipped files set it: protocol 2,
    // which the interfaces of today need.
    interfaceStyle.protocol = readProfileInt(file, "Interface", "Protocol", 1) >= 2 ? 2 : 1;
}

// One argument at most: "xboard" answers "Chess" for the interface; "EPD2DIAG.EPD" starts the
// one-shot diagram mode, ten minutes on problem 1 of "EPD2DIAG.epd". Anything else is only echoed.
void examineCommandLine(int argc, char** argv) {
    if (argc != 2) return;
    std::printf("%s\n", argv[1]);
    if (std::strcmp(argv[1], "xboard") == 0) {
        std::printf("Chess\n");
        std::fflush(stdout);
    } else if (std::strcmp(argv[1], "EPD2DIAG.EPD") == 0) {
        std::printf("EPD2DIAG\n");
        std::printf("Nh=%d\n", engine.hashSizeLog2);
        engine.epd2diagMode = 1;
        gameClock.fixedMoveTime = 600;
    }
    std::fflush(stdout);
}

// The session ends with the input: at its end, when the reader of our output has gone, or on
// "quit" (inputClosed); the search and the command loop then come back here without a word more.
// One round: the engine moves, then ponders on the expected reply or reads commands until it
// is to move again. A ponder hit hands its answer to the next round as the pending move.
void mainLoop() {
    int pendingFrom = -1, pendingTo = -1;
    char pendingPromotion = ' ';
    for (;;) {
        const bool played = playEngineMove(pendingFrom, pendingTo, pendingPromotion);
        if (inputClosed()) break;
        pendingFrom = pendingTo = -1;
        pendingPromotion = ' ';

        Move opponentMove = 0, engineAnswer = 0;
        // No pondering in a game the interface does not share (a refused set-up), nor after a
        // search a command cut short without a move.
        if (played && searchLimits.ponderEnabled && ponderPredictionAvailable() && !setUpPositionRefused())
            ponder(game, &opponentMove, &engineAnswer);
        if (inputClosed()) break;
        if (opponentMove != 0) {
            applyGameMove(game, moveFrom(opponentMove), moveTo(opponentMove),
                          PieceLetters[movePromotion(opponentMove)]);
            loadGameIntoPosition(game);
            if (engineAnswer != 0) {
                pendingFrom = moveFrom(engineAnswer);
                pendingTo = moveTo(engineAnswer);
                pendingPromotion = PieceLetters[movePromotion(engineAnswer)];
            }
        } else if (commandLoop() == LoopEnd::SessionOver) {
            break;
        }
        if (engine.quitRequested) break;
    }
}

// Everything after the transposition table: the other tables, the tablebases, then the game
// (or the one problem of the diagram mode). Returns the exit status.
int runEngine() {
    searchLimits.hashEnabled = 1;
    // Fifteen seconds a move until the interface sets a clock; ten minutes in the diagram mode.
    gameClock.fixedTimeMode = 1;
    gameClock.fixedMoveTime = engine.epd2diagMode ? 600 : 15;

    const TablebaseSetUp tablebases = registerTablebases(engine.tablebasePath, engine.tablebaseCacheBytes);
    if (!tablebases.failure.empty()) {
        // A table file that is there but unusable stops the engine: the set must be mended.
        std::fputs(tablebases.failure.c_str(), stdout);
        std::fflush(stdout);
        return 1;
    }
    searchLimits.tablebasePieces = tablebases.men;
    if (searchLimits.tablebasePieces != 0) {
        std::printf("Base de donnée des finales %d pièces (%s)\n", searchLimits.tablebasePieces,
                    engine.tablebasePath);
        std::fflush(stdout);
    }

    setStartPosition();
    gameSetBoard(game, InitialBoard, White);
    // The engine plays Black: the opponent moves first.
    game.engineSide = Black;
    searchLimits.bookState = 0;

    if (engine.epd2diagMode) {
        runProblem();
        // The input ended (or "quit" came) during the problem's search: the session is over.
        if (inputClosed()) return 0;
        waitForKey();
        return 1;
    }

    seedBookRandom(calendarSeconds());
    if (openBook(engine.bookPath, engine.tournamentBook)) searchLimits.bookState = 1;
    if (commandLoop() == LoopEnd::EngineToMove) mainLoop();
    return 0;
}

}  // namespace

int engineMain(int argc, char** argv) {
    setUpSignals();
    resetEngineState();

    printBanner();
    readConfiguration();
    examineCommandLine(argc, argv);

    // Without its table the engine cannot search: the user sees why, and the program stops.
    if (!allocateTranspositionTable(engine.hashSizeLog2)) {
        std::printf("ERREUR : table de hachage impossible à allouer (Size=%d)\n", engine.hashSizeLog2);
        std::fflush(stdout);
        return 1;
    }
    const int status = runEngine();
    releaseTranspositionTable();
    closeBook();
    searchLimits.bookState = 0;
    return status;
}
