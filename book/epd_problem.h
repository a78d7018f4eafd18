// EPD problem files: one position line per problem, numbered from 1.
#pragma once

#include "position/board.h"

enum class ProblemLoad {
    Loaded,     // the line is in the start fields of the game record
    NotLoaded,  // missing or empty file, or a line the reader refused: the initial position
    BadNumber,  // a number below 1: nothing read, the game record untouched
};

// Puts problem number of fileName into the start fields of the game record g, which hold the
// initial position when the file cannot give one; a number past the end of the file gives
// its last line. Prints a message for every failure.
ProblemLoad loadProblem(const char* fileName, int number, GameRecord& g);
