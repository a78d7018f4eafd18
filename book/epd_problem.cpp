#include "book/epd_problem.h"

#include <cstdio>

#include "book/position_line.h"
#include "position/board.h"
#include "position/setup.h"

namespace {

// A problem line is read up to 199 characters; the rest of a longer line is skipped, so that
// it still counts as one line.
constexpr int ProblemLineSize = 200;

// The next line of f into line (without its newline); false at the end of the file.
bool readProblemLine(FILE* f, char* line) {
    int length = 0, c = 0;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (length < ProblemLineSize - 1) line[length++] = char(c);
    }
    if (length > 0 && line[length - 1] == '\r') --length;
    line[length] = 0;
    return any;
}

}  // namespace

ProblemLoad loadProblem(const char* fileName, int number, GameRecord& g) {
    if (number < 1) {
        std::printf("Numero de probleme invalide : %d\n", number);
        std::fflush(stdout);
        return ProblemLoad::BadNumber;
    }
    // Every failure below leaves the initial position in the game's start fields.
    gameSetBoard(g, InitialBoard, White);
    FILE* f = std::fopen(fileName, "r");
    if (!f) {
        std::printf("Le fichier %s n'existe pas\n", fileName);
        std::fflush(stdout);
        return ProblemLoad::NotLoaded;
    }
    char line[ProblemLineSize] = "";
    char next[ProblemLineSize];
    int read = 0;
    // The last line read stands: a number past the end gives the file's last problem.
    while (read < number && readProblemLine(f, next)) {
        std::snprintf(line, sizeof line, "%s", next);
        ++read;
    }
    std::fclose(f);
    if (read == 0) {
        std::printf("Le fichier %s ne contient aucun probleme\n", fileName);
        std::fflush(stdout);
        return ProblemLoad::NotLoaded;
    }
    return readPositionLine(line, g) ? ProblemLoad::Loaded : ProblemLoad::NotLoaded;
}
