#include "book/epd_problem.h"

// Problem solving needs the search, which is not built yet.
void runProblem() {}
