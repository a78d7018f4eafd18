/*
 * Works on the process-wide game record and on file descriptors 0 and 1 themselves, so the
 * redirections also hold for code that bypasses stdio.
 */
#include "support/bench_setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "book/position_line.h"
#include "platform/input.h"
#include "position/board.h"
#include "position/setup.h"
#include "position/signatures.h"
#include "position/tables.h"

namespace {

int savedStdout = -1;

}  // namespace

bool loadBenchPosition(const char* line, bool engineToMove) {
    if (!readPositionLine(line, game)) return false;
    gameRestart(game);
    if (engineToMove) gameEngineTakesSide(game);
    loadGameIntoPosition(game);
    return true;
}

void silenceOutput() {
    // Flushed before the switch, or text still buffered for the real output would end up in
    // /dev/null.
    std::fflush(stdout);
    savedStdout = dup(1);
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    close(devNull);
}

void restoreOutput() {
    std::fflush(stdout);
    dup2(savedStdout, 1);
    close(savedStdout);
}

void quietInput() {
    static int ends[2];
    if (pipe(ends) != 0) return;
    dup2(ends[0], 0);
    resetInputReader();
}
