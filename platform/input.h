// Standard input, read through one buffered reader of ours: tokens and lines for the command
// loop, and a non-blocking "input pending" test for the search's poll that also sees what an
// earlier read already pulled into the buffer.
#pragma once

// Next whitespace-delimited word into buffer (cut to size - 1 characters, the rest of a long
// word is consumed). Blocks. Returns false at end of input, when the reader of standard output
// has gone (a failed write, or a pipe nobody reads) and after closeInput: the session is over
// and the input stays closed.
bool readToken(char* buffer, int size);
// The word will be returned again by the next readToken (one word can wait there); it also
// counts as pending input.
void unreadToken(const char* word);
// The rest of the current line (without its newline) into buffer, cut to size - 1 characters.
// Returns false at end of input with nothing read (the input is then closed).
bool readRestOfLine(char* buffer, int size);
// True once a read found the input ended (or the reader of our output gone), or closeInput was
// called: no more words will come, and the driver winds the session up.
bool inputClosed();
// "quit": nothing more is read, whatever is still buffered.
void closeInput();
// Non-zero when a word (or the end of input, or of the session) is waiting: never blocks.
int inputPending();
// True when a word itself is waiting (not the end of input alone): never blocks.
bool wordPending();
// At a terminal, waits for one key (a key typed ahead ends the wait at once); on a pipe or a
// closed input returns at once and consumes nothing.
void waitForKey();
// Forget everything buffered (a word put back included) and start reading file descriptor 0
// afresh, the input open again (tests and the fuzzing harness redirect it).
void resetInputReader();
