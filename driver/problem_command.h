// "probleme" and the diagram start mode: the engine plays one move in a problem position.
#pragma once

// Asks for the file and the number (the diagram mode takes problem 1 of "EPD2DIAG.epd"), sets
// the position up and lets the engine move in it with the current time settings.
void runProblem();
