// EPD problems: set up the N-th line of a problem file and let the engine move in it.
#pragma once

void runProblem();
