// Words typed while a search runs: read on the search's own stack between two nodes. The
// handler only sets flags, clock settings and, at a ponder hit, the depth limit; it never
// touches the position or the lists.
#pragma once

// Reads one word from standard input and acts on it. "quit" and the end of input close the
// input and stop the search; the driver then ends the session.
void handleSearchCommand();
// Protocol 2, as the engine's own search ends: the words that arrived meanwhile are read as
// during the search, so that a command that takes the move away ("new", "force", "undo"...) still
// does, and the move crossing it is not played.
void readWordsWaiting();
