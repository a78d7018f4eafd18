#include "driver/command_loop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "book/encyclopedia.h"
#include "book/opening_book.h"
#include "book/position_line.h"
#include "driver/console_commands.h"
#include "driver/engine_state.h"
#include "driver/gui_settings.h"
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
#include "search/command_words.h"
#include "search/interface_words.h"
#include "search/ponder.h"
#include "search/root_search.h"
#include "search/root_state.h"
#include "search/search_limits.h"
#include "search/search_state.h"
#include "search/time_control.h"
#include "search/transposition.h"

namespace {

// A set-up position was refused: the interface holds a position we do not, so its moves
// are refused until the next "new", "edit" or "setboard" (as the xboard protocol suggests).
bool positionRefused = false;

// The protocol's own error line: the interface shows it and goes on.
void unknownCommand(const char* token) {
    std::printf("Error (unknown command) : %s\n", token);
    std::fflush(stdout);
}

// "new" (and the end of a game by "result"): the initial position, the engine playing Black, a
// mate announced in the last game forgotten. Only "new" lets the book be probed again.
void newGame(bool touchBook) {
    positionRefused = false;
    setStartPosition();
    forgetPreviousGame();
    if (touchBook && searchLimits.bookState != 0) searchLimits.bookState = 1;
    gameSetBoard(game, InitialBoard, White);
    loadGameIntoPosition(game);
}

// Hundredths of a second counted for each whole minute of "level": 58.2 seconds, a margin for
// the interface's own delays.
constexpr long long MinuteHundredths = 5820;

// "level MPS BASE INC": moves per period (0: the whole game is one period), the base time, the
// increment in seconds. Stores seconds in the clock and starts its first period.
void level() {
    readIntegerArgument(gameClock.movesPerControl);
    // The base is minutes or minutes:seconds ("level 0 0:30 0"); the seconds of the form count
    // as such.
    int minutes = 0, seconds = 0;
    readMinutesSecondsArgument(minutes, seconds);
    gameClock.baseTime = saturateToInt(minutes * MinuteHundredths / 100 + seconds);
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
    // The share of one move, kept for show only: the period's time per move, or the increment, less
    // the operator's margin.
    if (gameClock.incrementTime == 0)
        gameClock.timePerMove = saturateToInt(
            ((long long)gameClock.baseTime - (long long)gameClock.timeMargin * gameClock.movesPerControl) /
            gameClock.movesPerControl);
    else
        gameClock.timePerMove = saturateToInt((long long)gameClock.incrementTime - gameClock.timeMargin);
}

// The protocol's refusal of a move: the interface takes its move back.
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
    resetMoveStack();
    generateLegalMoves(game.sideToMove, 0);
    if (findTextMove(moveListStart[0], moveListStart[1], token) == 0) {
        illegalMove(nullptr, token);
        return false;
    }
    // Protocol 2's interfaces know their own moves: only protocol 1 echoes them.
    if (interfaceStyle.protocol < 2) {
        std::printf("%d. %s\n", gameMoveNumber(game, game.plyCount), token);
        std::fflush(stdout);
    }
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
    bool analysing;    // "analyze": the position is searched while the interface sends nothing
    bool analysisDue;  // the position (or a setting) changed since the last analysis ended
};

bool protocol2() { return interfaceStyle.protocol >= 2; }

// "quit" and "quitte": closing the input ends the session for every reader of it.
void quit() {
    engine.quitRequested = 1;
    closeInput();
}

// "perft N": a check of the move generator. It restarts the game from its recorded start
// (dropping the moves played) and counts the leaves to depth N with White moving first.
void perftCommand() {
    int depth = 0;
    if (!readIntegerArgument(depth)) return;
#ifdef TORVIK_FUZZING
    depth = std::min(depth, 3);  // a fuzzed input runs in milliseconds
#endif
    perft(depth);
}

// A FEN line whose board holds no piece at all.
bool emptyBoard(const char* line) {
    while (*line == ' ' || *line == '\t') ++line;
    if (*line == 0) return false;
    for (; *line != 0 && *line != ' ' && *line != '\t'; ++line)
        if (*line != '/' && (*line < '1' || *line > '8')) return false;
    return true;
}

// "setboard FEN": the rest of the line is the position; a refused one leaves the game as it was
// and refuses the interface's moves until the next set-up or "new".
void setboard() {
    char line[512];
    // At the end of input the empty line is refused like any other, as the engine always did.
    readRestOfLine(line, sizeof line);
    // Protocol 2's interfaces park an analyzer on an empty board: nothing to play or analyse,
    // and nothing to tell the user.
    if (protocol2() && emptyBoard(line)) {
        positionRefused = true;
        return;
    }
    positionRefused = !readPositionLine(line, game);
    if (!positionRefused) {
        gameRestart(game);
        loadGameIntoPosition(game);
    }
}

// "encyclopedie FILE": builds the opening book from a PGN file.
void encyclopedie() {
    char file[TokenSize];
    if (!readCommandToken(file)) return;
    // The builder needs the memory of the search tables; the engine must be able to search
    // again right after it.
    releaseTranspositionTable();
    buildEncyclopedia(file, engine.bookBuildBytes);
    if (!allocateTranspositionTable(engine.hashSizeLog2)) {
        std::printf("ERREUR : table de hachage impossible à allouer (Size=%d)\n", engine.hashSizeLog2);
        std::fflush(stdout);
    }
}

// "result 1-0 {comment}": the game is over; the next one starts from the initial position.
void result(char* token) {
    if (protocol2()) {
        // One line: a comment without its "}" cannot swallow the commands after it.
        char line[512];
        if (!readRestOfLine(line, sizeof line)) return;
    } else {
        // The result comment ends with "}".
        do
            if (!readCommandToken(token)) return;
        while (!std::strchr(token, '}'));
    }
    newGame(false);
}

// "go": the engine takes the side to move and moves now.
void go() {
    loadGameIntoPosition(game);
    gameEngineTakesSide(game);
    loadGameIntoPosition(game);
}

// "sd N": a depth limit. Under protocol 1 the fixed time of 10000 seconds per move makes the depth
// the real limit; protocol 2's interfaces send it beside their clock, which stays.
void sd() {
    if (protocol2()) {
        // Protocol 2's "sd N" searches N plies: iterations run while below the limit.
        int plies = 0;
        if (readIntegerArgument(plies))
            searchLimits.maxDepth = plies >= UnlimitedDepth ? UnlimitedDepth : plies + 1;
        return;
    }
    readIntegerArgument(searchLimits.maxDepth);
    gameClock.fixedMoveTime = 10000;
    gameClock.fixedTimeMode = 1;
    gameClock.moveTimeFlagged = 0;
}

// "st N": N seconds a move, the clock aside.
void st() {
    int seconds = 0;
    if (!readIntegerArgument(seconds)) return;
    gameClock.fixedMoveTime = seconds;
    gameClock.fixedTimeMode = 1;
    gameClock.moveTimeFlagged = 1;
}

// "undo" and "remove": the game taken back by one or two plies; the engine keeps its colour.
void takeBack(int plies, const char* word) {
    if (positionRefused) {
        illegalMove("position refusée", word);
        return;
    }
    if (!gameTakeBack(game, plies)) {
        std::printf("Error (no move to take back) : %s\n", word);
        std::fflush(stdout);
        return;
    }
    loadGameIntoPosition(game);
}

// "hint": the reply the engine's last move expects, while the game is still where that move left
// it and the reply is legal there.
void showHint() {
    const Move expected = expectedReplyAt(game.plyCount, game.keys[game.plyCount]);
    if (expected == 0) return;
    loadGameIntoPosition(game);
    resetMoveStack();
    generateLegalMoves(game.sideToMove, 0);
    char text[8];
    coordinateMoveText(expected, text);
    if (findTextMove(moveListStart[0], moveListStart[1], text) != 0) printHint(expected);
}

// "bk": the book's moves for the position on the board, with their share of the choice.
void showBook() {
    loadGameIntoPosition(game);
    resetMoveStack();
    generateLegalMoves(game.sideToMove, 0);
    BookMove moves[MaxPositionMoves];
    const int count = listBookMoves(game.sideToMove, moves, MaxPositionMoves);
    if (count == 0) {
        printNoBookMove();
        return;
    }
    for (int i = 0; i < count; ++i) {
        char text[8];
        coordinateMoveText(moves[i].move, text);
        std::printf("\t%s %d%% (%u parties)\n", text, moves[i].percent, unsigned(moves[i].games));
    }
    std::printf("\n");
    std::fflush(stdout);
}

// "analyze": the game's position searched for its side to move until a word arrives or the
// search reaches its end; thinking lines, no move.
void analysePosition() {
    GameRecord analysed = game;
    analysed.engineSide = analysed.sideToMove;
    loadGameIntoPosition(analysed);
    const int savedMaxDepth = searchLimits.maxDepth;
    searchLimits.maxDepth = UnlimitedDepth;
    searchLimits.analysing = 1;
    iterativeDeepening();
    searchLimits.analysing = 0;
    searchLimits.maxDepth = savedMaxDepth;
    loadGameIntoPosition(game);
}

// Words after which an analysis goes on as it was: they change neither the position nor a setting.
bool leavesAnalysisAsItIs(Command command) {
    switch (command) {
        case Command::Ping:
        case Command::Otim:
        case Command::Time:
        case Command::Post:
        case Command::Nopost:
        case Command::Hint:
        case Command::Bk:
        case Command::Draw:
        case Command::Informative:
        case Command::Continue:
        case Command::Hard:
        case Command::Easy:
        case Command::MoveNow:
        case Command::Ignored:
        case Command::Horloge:
        case Command::Unknown:
            return true;
        default:
            return false;
    }
}

// "time N": the engine's own clock in hundredths of a second, sent before each of our moves.
void timeCommand() {
    int hundredths = 0;
    if (readIntegerArgument(hundredths)) setClockHundredths(hundredths);
}

// What a handler made of a word: not its word, done (read on), or the engine is to move.
enum class Handled { No, ReadOn, EngineToMove };

// The game itself: moves, new games and their end, the sides, set-ups, takebacks, force mode and
// analysis.
Handled gameCommand(Command command, LoopState& s) {
    switch (command) {
        // In an analysis the moves are played for either side.
        case Command::CoordinateMove:
            return opponentMove(s.token, s.forceMode || s.analysing) ? Handled::EngineToMove
                                                                     : Handled::ReadOn;
        // A new game leaves force mode: the engine plays Black and answers White's first move.
        case Command::New:
            newGame(true);
            s.forceMode = false;
            if (protocol2()) {
                // Protocol 2's new game has no depth limit and starts its clock afresh.
                searchLimits.maxDepth = UnlimitedDepth;
                if (!gameClock.fixedTimeMode) restartClock();
            }
            return Handled::ReadOn;
        case Command::Result:
            result(s.token);
            return Handled::ReadOn;
        // Force mode: the interface's moves are played for both sides until the engine is next asked to
        // move ("go", "joue", "couleur"): each call of commandLoop starts out of it.
        case Command::Force:
            s.forceMode = true;
            return Handled::ReadOn;
        case Command::Go:
            s.analysing = false;
            go();
            return Handled::EngineToMove;
        // The engine takes the side not to move and waits for the interface's move.
        case Command::Playother:
            gameSetSide(game, game.sideToMove);
            s.forceMode = false;
            return Handled::ReadOn;
        // "white"/"black": that side is to move, and the engine plays the other.
        case Command::White:
            gameSetSide(game, White);
            return Handled::ReadOn;
        case Command::Black:
            gameSetSide(game, Black);
            return Handled::ReadOn;
        case Command::Setboard:
            setboard();
            return Handled::ReadOn;
        case Command::Edit:
            positionRefused = !editBoard(game);
            return Handled::ReadOn;
        case Command::Undo:
            takeBack(1, s.token);
            return Handled::ReadOn;
        case Command::Remove:
            takeBack(2, s.token);
            return Handled::ReadOn;
        case Command::Analyze:
            s.analysing = s.analysisDue = true;
            return Handled::ReadOn;
        // Out of an analysis the engine waits in force mode; "exit" changes nothing otherwise.
        case Command::ExitAnalysis:
            if (s.analysing) s.forceMode = true;
            s.analysing = false;
            return Handled::ReadOn;
        // "?" means "move now": between moves there is nothing to cut short (protocol 2's interfaces
        // may send it just as the move arrives).
        case Command::MoveNow:
            if (!protocol2()) unknownCommand("?");
            return Handled::ReadOn;
        case Command::Quit:
            quit();
            return Handled::ReadOn;
        // "exit" only marks the session for ending: words are read on, and the main loop stops at its
        // next round.
        case Command::Exit:
            engine.quitRequested = 1;
            return Handled::ReadOn;
        default:
            return Handled::No;
    }
}

// The clock and what the search may do.
Handled settingCommand(Command command, LoopState&) {
    switch (command) {
        case Command::Level:
            level();
            break;
        case Command::St:
            st();
            break;
        case Command::Sd:
            sd();
            break;
        case Command::Time:
            timeCommand();
            break;
        case Command::Otim:
            readOpponentClock();
            break;
        case Command::Easy:
            searchLimits.ponderEnabled = 0;
            break;
        case Command::Hard:
            searchLimits.ponderEnabled = 1;
            break;
        case Command::Post:
            interfaceStyle.showThinking = 1;
            break;
        case Command::Nopost:
            interfaceStyle.showThinking = 0;
            break;
        case Command::Memory:
            setMemory();
            break;
        case Command::Egtpath:
            setTablebasePath();
            break;
        case Command::Option:
            setOption();
            break;
        case Command::Reset:
            clearTranspositionTable();
            break;
        // An interface of another style: no resigning, no "(HT)" for the empty move, no period top-up.
        case Command::Fritz:
            interfaceStyle.fritzMode = 1;
            break;
        default:
            return Handled::No;
    }
    return Handled::ReadOn;
}

// What the interface asks or tells without touching the game: features, pings, the expected move,
// the book, a draw offer, the state of an analysis and what it says of itself or the opponent.
Handled interfaceCommand(Command command, LoopState& s) {
    switch (command) {
        case Command::Protover:
            protover();
            break;
        case Command::Ping:
            answerPing();
            break;
        case Command::Hint:
            showHint();
            break;
        case Command::Bk:
            showBook();
            break;
        case Command::Draw:
            answerDrawOffer();
            break;
        // "." while analysing, the search between two words: the state of the last one.
        case Command::Continue:
            if (s.analysing) printAnalysisStatus();
            break;
        case Command::Informative:
            skipRestOfLine();
            break;
        // The word after "ponder" is taken as its argument and dropped.
        case Command::Ponder:
            readCommandToken(s.token);
            break;
        case Command::Analyse:
            unknownCommand("analyse");
            break;
        case Command::Refused:
        case Command::Unknown:
            unknownCommand(s.token);
            break;
        default:
            return Handled::No;
    }
    return Handled::ReadOn;
}

// The console's own words: its settings and tools, the engine's move on demand, and the words it
// accepts and ignores.
Handled consoleCommand(Command command, LoopState&) {
    switch (command) {
        case Command::Mode:
            commandMode();
            break;
        case Command::Niveau:
            commandNiveau();
            break;
        case Command::TempsFixe:
            commandTempsFixe();
            break;
        case Command::Temps:
            commandTemps();
            break;
        case Command::Horloge:
            commandHorloge();
            break;
        case Command::Configuration:
            commandConfiguration();
            break;
        case Command::Trm:
            commandTrm();
            break;
        case Command::Probleme:
            runProblem();
            break;
        case Command::Perf:
            speedTest();
            break;
        case Command::Perft:
            perftCommand();
            break;
        case Command::Encyclopedie:
            encyclopedie();
            break;
        case Command::Joue:
            return Handled::EngineToMove;
        // "couleur": the side the engine had becomes the side to move, and the engine moves for it now.
        case Command::Couleur:
            gameSetSide(game, game.engineSide);
            return Handled::EngineToMove;
        case Command::Ignored:
            break;
        default:
            return Handled::No;
    }
    return Handled::ReadOn;
}

// What a word does between moves. The words of the search alone ("stop", "tr") and what the loop
// handles before it gets here (numbers, the end of input) do nothing.
Next runCommand(Command command, LoopState& s) {
    for (Handled (*handler)(Command, LoopState&) :
         {gameCommand, settingCommand, interfaceCommand, consoleCommand}) {
        const Handled handled = handler(command, s);
        if (handled != Handled::No)
            return handled == Handled::EngineToMove ? Next::EngineToMove : Next::ReadOn;
    }
    return Next::ReadOn;
}

}  // namespace

LoopEnd commandLoop() {
    loadGameIntoPosition(game);

    char token[TokenSize];
    LoopState state{token, false, false, false};
    for (;;) {
        // An analysis runs while the interface is silent; a word that arrives stops it, and once
        // that word is done the position is analysed afresh if it changed.
        if (state.analysing && state.analysisDue && !positionRefused && !inputPending()) {
            analysePosition();
            state.analysisDue = searchState.abandoned != 0;
            if (inputClosed()) return LoopEnd::SessionOver;
            continue;
        }
        const Command command = readCommand(token, CommandPlace::BetweenMoves);
        if (command == Command::EndOfInput) return LoopEnd::SessionOver;
        if (command == Command::Number) continue;  // arguments we do not know
        std::fflush(stdout);
        if (runCommand(command, state) == Next::EngineToMove) return LoopEnd::EngineToMove;
        if (state.analysing && !leavesAnalysisAsItIs(command)) state.analysisDue = true;
        // "quit", or the input ended inside a command's arguments or dialogue.
        if (inputClosed()) return LoopEnd::SessionOver;
    }
}

bool setUpPositionRefused() { return positionRefused; }
