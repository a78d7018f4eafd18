// What a protocol-2 interface learns of the engine and sets in it: the feature lines, the
// options of its engine dialog, the memory of the hash tables and the tablebase folders.
#pragma once

// "protover N": the feature lines for N >= 2, ending with "feature done=1".
void protover();
// "option NAME=VALUE" (the rest of the line).
void setOption();
// "memory N": the transposition tables sized to fit in N MiB with the pawn hash table.
void setMemory();
// "egtpath nalimov PATH" (the rest of the line): the tablebases registered anew from PATH.
void setTablebasePath();
