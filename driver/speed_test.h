// The "perf" console command: timed passes over the move machinery and the evaluation.
#pragma once

// Generation alone, then generation with make/unmake, then with an evaluation of every move,
// each a million times from the current position.
void speedTest();
