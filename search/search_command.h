// Words typed while a search runs: read on the search's own stack between two nodes. The
// handler only sets flags, clock settings and, at a ponder hit, the depth limit; it never
// touches the position or the lists.
#pragma once

// Reads one word from standard input and acts on it. "quit" and the end of input close the
// input and stop the search; the driver then ends the session.
void handleSearchCommand();
