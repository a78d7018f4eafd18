// Standard input, read through one buffered reader of ours: tokens and lines for the command
// loop, and a non-blocking "input pending" test for the search's poll that also sees what an
// earlier read already pulled into the buffer.
#pragma once

// Next whitespace-delimited word into buffer (cut to size - 1 characters, the rest of a long
// word is consumed). Blocks. Returns false at end of input, and when the reader of standard
// output has gone (a failed write, or a pipe nobody reads): the session is over either way.
bool readToken(char* buffer, int size);
// The word will be returned again by the next readToken (one word can wait there); it also
// counts as pending input.
void unreadToken(const char* word);
// The rest of the current line (without its newline) into buffer, cut to size - 1 characters.
// Returns false at end of input with nothing read.
bool readRestOfLine(char* buffer, int size);
// Non-zero when a word (or the end of input, or of the session) is waiting: never blocks.
int inputPending();
// At a terminal, waits for one key (a key typed ahead ends the wait at once); on a pipe or a
// closed input returns at once and consumes nothing.
void waitForKey();
// Forget everything buffered (a word put back included) and start reading file descriptor 0
// afresh (tests redirect it).
void resetInputReader();
