#include "driver/console_commands.h"

#include <cstdio>

#include "driver/engine_state.h"
#include "platform/command_tokens.h"
#include "platform/input.h"
#include "platform/saturate.h"
#include "position/board.h"
#include "position/setup.h"
#include "search/search_limits.h"
#include "search/time_control.h"

namespace {

// Minutes typed at the dialogue, kept in seconds; an unreadable answer keeps the old value.
void readMinutes(int& seconds) {
    int minutes;
    if (readIntegerArgument(minutes)) seconds = saturateToInt((long long)minutes * 60);
}

// A question of the dialogue: no newline, the answer follows on the same line.
void prompt(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// The answer to a prompt of the dialogue; false when the input has ended (the dialogue then
// stops without a word more). An answer that is no number keeps the old value.
bool askMoves(const char* text, int& moves) {
    prompt(text);
    readIntegerArgument(moves);
    return !inputClosed();
}

// The same for a time typed in minutes, stored in seconds.
bool askMinutes(const char* text, int& seconds) {
    prompt(text);
    readMinutes(seconds);
    return !inputClosed();
}

}  // namespace

void timeControlMenu() {
    std::fputs("0 : Annulation commande\n", stdout);
    std::fputs("1 : Cadence KO\n", stdout);
    std::fputs("2 : Un contrôle de temps\n", stdout);
    std::fputs("3 : Deux contrôles de temps (troisieme semblable au deuxieme)\n", stdout);
    std::fputs("4 : Temps incrément\n", stdout);
    std::fputs("5 : Temps opérateur\n", stdout);
    std::fputs("6 : Cadence Championnat du Monde Paris 1997\n\n", stdout);
    std::fflush(stdout);

    int choice = 0;  // an answer that is not a number cancels
    readIntegerArgument(choice);
    switch (choice) {
        case 0:
            return;
        // Sudden death: the whole game in one period, no increment.
        case 1:
            if (!askMinutes("Temps : ", gameClock.baseTime)) return;
            gameClock.movesPerControl = 0;
            gameClock.controlMoves = 0;
            gameClock.controlTime = 0;
            gameClock.suddenDeath = 1;
            setIncrementMilliseconds(0);
            break;
        // One time control (2), or a first control then a second one that repeats (3).
        case 2:
        case 3:
            if (!askMoves("Nombre de coups : ", gameClock.movesPerControl) ||
                !askMinutes("Temps : ", gameClock.baseTime))
                return;
            gameClock.controlMoves = 0;
            gameClock.controlTime = 0;
            if (choice == 3 && (!askMoves("Nombre de coups : ", gameClock.controlMoves) ||
                                !askMinutes("Temps : ", gameClock.controlTime)))
                return;
            gameClock.suddenDeath = 0;
            setIncrementMilliseconds(0);
            break;
        // Adds an increment in whole seconds to the clock as it stands.
        case 4: {
            int seconds = 0;
            if (readIntegerArgument(seconds)) setIncrementMilliseconds(1000LL * seconds);
            break;
        }
        // The operator's margin: seconds taken off each move's share for whoever relays our moves.
        case 5:
            readIntegerArgument(gameClock.timeMargin);
            break;
        case 6:
            // 30 moves in 52 minutes, then 40 moves in 50 minutes per period.
            gameClock.movesPerControl = 30;
            gameClock.baseTime = 3120;
            gameClock.movesToGo = 30;
            setClockSeconds(3120);
            gameClock.controlMoves = 40;
            gameClock.controlTime = 3000;
            gameClock.suddenDeath = 0;
            setIncrementMilliseconds(0);
            gameClock.fixedTimeMode = 0;
            return;
        default:
            break;
    }
    restartClock();
}

// "niveau N": the search stops at depth N (the clock still rules).
void commandNiveau() { readIntegerArgument(searchLimits.maxDepth); }

// "temps_fixe N": N seconds for every move, with no depth limit.
void commandTempsFixe() {
    readIntegerArgument(gameClock.fixedMoveTime);
    gameClock.fixedTimeMode = 1;
    gameClock.moveTimeFlagged = 0;
    searchLimits.maxDepth = UnlimitedDepth;
}

void commandTemps() {
    timeControlMenu();
    searchLimits.maxDepth = UnlimitedDepth;
}

// "trm N": the engine's clock set to N minutes left.
void commandTrm() {
    int minutes = 0;
    if (!readIntegerArgument(minutes)) return;
    setClockSeconds(saturateToInt(minutes * 60LL));
}

// "horloge": the time left on the engine's clock, as h:m:s and in seconds.
void commandHorloge() {
    int t = gameClock.remainingTime;
    int hours = t / 3600;
    int minutes = (t - 3600 * hours) / 60;
    int seconds = t - 3600 * hours - 60 * minutes;
    std::printf("Temps restant : %02d:%02d:%02d (%d)\n", hours, minutes, seconds, t);
    std::fflush(stdout);
}

namespace {

// Below 0 the null move would search deeper than the node it stands for and the search would
// never finish an iteration; beyond the ply limit it changes nothing.
constexpr int MaxNullMoveReduction = MaxPly - 1;

// "mode 11 N": the depth the null move takes off; a value out of range is reported and not taken.
void readNullMoveReduction() {
    int r = 0;
    if (!readIntegerArgument(r)) return;
    if (r < 0 || r > MaxNullMoveReduction) {
        std::printf("Réduction du coup nul impossible : %d (0 à %d)\n", r, MaxNullMoveReduction);
        std::fflush(stdout);
        return;
    }
    searchLimits.nullMoveR = r;
}

}  // namespace

// "mode N" flips setting N: 2 pondering, 4 puts the engine's side to move (the engine takes the
// other), 5 the transposition table, 8 clearing it before each search; other items are only kept.
void commandMode() {
    int item = 0;
    if (!readIntegerArgument(item)) return;
    switch (item) {
        case 2:
            searchLimits.ponderEnabled ^= 1;
            break;
        case 4:
            gameSetSide(game, game.engineSide);
            break;
        case 5:
            searchLimits.hashEnabled ^= 1;
            break;
        case 8:
            searchLimits.clearHashBeforeSearch ^= 1;
            break;
        case 11:
            readNullMoveReduction();
            break;
        case 1:
        case 6:
        case 7:
        case 9:
        case 10:
            engine.modeFlags[item] ^= 1;
            break;
        default:
            break;  // no such item
    }
}

// Which file the settings came from: what a user checks first when a setting seems ignored.
void commandConfiguration() {
    if (engine.configurationFile[0] != 0)
        std::printf("Configuration : %s\n", engine.configurationFile);
    else
        std::printf("Configuration : aucune (valeurs par défaut)\n");
    std::fflush(stdout);
}
