// Thinking lines: depth, score, seconds, nodes and the principal variation from the root.
#pragma once

// A new best move at the root; silent while pondering.
void printRootLine(int depth, int score);
// An accepted iteration; printed while pondering too.
void printIterationLine(int depth, int score);
