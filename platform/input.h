// Standard input, read through one buffered reader of ours: tokens and lines for the command
// loop, and a non-blocking "input pending" test for the search's poll that also sees what an
// earlier read already pulled into the buffer.
#pragma once

// Next whitespace-delimited word into buffer (cut to size - 1 characters, the rest of a long
// word is consumed). Blocks. Returns false at end of input.
bool readToken(char* buffer, int size);
// The word will be returned again by the next readToken (one word can wait there); it also
// counts as pending input.
void unreadToken(const char* word);
// The rest of the current line (without its newline) into buffer, cut to size - 1 characters.
// Returns false at end of input with nothing read.
bool readRestOfLine(char* buffer, int size);
// Non-zero when a word (or the end of input) is waiting: never blocks.
int inputPending();
// Waits for one key (one byte of input) or the end of input when standard input is a terminal;
// returns at once otherwise.
void waitForKey();
// Forget everything buffered (a word put back included) and start reading file descriptor 0
// afresh (tests redirect it).
void resetInputReader();
