#include "driver/console_commands.h"

#include <cstdio>

#include "driver/command_input.h"
#include "driver/engine_state.h"
#include "driver/saturate.h"
#include "position/board.h"
#include "position/setup.h"
#include "search/time_control.h"

void commandNiveau() { readIntegerArgument(engine.maxDepth); }

void commandTempsFixe() {
    readIntegerArgument(engine.fixedMoveTime);
    engine.fixedTimeMode = 1;
    engine.maxDepth = 64;
}

void commandTemps() {
    timeControlMenu();
    engine.maxDepth = 64;
}

void commandTrm() {
    int minutes = 0;
    if (!readIntegerArgument(minutes)) return;
    engine.remainingTime = saturateToInt(minutes * 60LL);
}

void commandHorloge() {
    int t = engine.remainingTime;
    int hours = t / 3600;
    int minutes = (t - 3600 * hours) / 60;
    int seconds = t - 3600 * hours - 60 * minutes;
    std::printf("Temps restant : %02d:%02d:%02d (%d)\n", hours, minutes, seconds, t);
    std::fflush(stdout);
}

void commandMode() {
    int item = 0;
    if (!readIntegerArgument(item)) return;
    switch (item) {
        case 2: engine.ponderEnabled ^= 1; break;
        case 4: gameSetSide(game, game.engineSide); break;
        case 5: engine.hashEnabled ^= 1; break;
        case 8: engine.clearHashBeforeSearch ^= 1; break;
        case 11: readIntegerArgument(engine.nullMoveR); break;
        case 1: case 6: case 7: case 9: case 10: engine.modeFlags[item] ^= 1; break;
        default: break;  // no such item
    }
}
