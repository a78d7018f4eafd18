// Words of the command stream as the command loop reads them: a word read too far is put back,
// and numeric arguments are read the way a scanf("%d") would. At the end of input the readers
// answer nothing and the input is closed (inputClosed): the driver then ends the session.
#pragma once

#include <cstdint>

constexpr int TokenSize = 128;  // a word is at most 127 characters

// Next word into buffer[TokenSize]; false (and an empty word) at the end of input.
bool readCommandToken(char* buffer);
// Reads a leading decimal integer (optional sign). When the next word does not start with
// one, nothing is consumed, value is left alone and false is returned (as at the end of
// input); characters after the number stay in the stream as the next word.
bool readIntegerArgument(int& value);
// A clock time "M" or "M:S" (minutes, then seconds after a colon), each read as by
// readIntegerArgument; seconds is 0 without a colon. Same rule for a word that is no number.
bool readMinutesSecondsArgument(int& minutes, int& seconds);
// A decimal number "I" or "I.F" in thousandths (digits past the third decimal are dropped),
// read as by readIntegerArgument.
bool readThousandthsArgument(int64_t& thousandths);
