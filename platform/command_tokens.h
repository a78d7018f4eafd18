// Words of the command stream as the command loop reads them: a word read too far is put back,
// numeric arguments are read the way a scanf("%d") would, and the end of input ends the
// process as "quit" does.
#pragma once

#include <cstdint>

constexpr int TokenSize = 128;  // a word is at most 127 characters

// Next word into buffer[TokenSize]; ends the process at the end of input.
void readCommandToken(char* buffer);
// Reads a leading decimal integer (optional sign). When the next word does not start with
// one, nothing is consumed, value is left alone and false is returned; characters after the
// number stay in the stream as the next word.
bool readIntegerArgument(int& value);
// A clock time "M" or "M:S" (minutes, then seconds after a colon), each read as by
// readIntegerArgument; seconds is 0 without a colon. Same rule for a word that is no number.
bool readMinutesSecondsArgument(int& minutes, int& seconds);
// A decimal number "I" or "I.F" in thousandths (digits past the third decimal are dropped),
// read as by readIntegerArgument.
bool readThousandthsArgument(int64_t& thousandths);
// Flushes standard output and ends the process with status 0.
[[noreturn]] void endProcess();

#ifdef TORVIK_FUZZING
#include <csetjmp>
// A fuzzing harness runs the engine many times in one process: endProcess jumps back here.
extern std::jmp_buf processEndPoint;
#endif
