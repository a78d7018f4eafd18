/*
 * Command words come from readToken, behind a one-word put-back slot that is served first.
 * readIntegerArgument uses the slot to return what is not a number, and a failed readToken ends
 * the process.
 */
#include "driver/command_input.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/input.h"

namespace {

char pushedBack[TokenSize];
bool hasPushedBack = false;

}  // namespace

void endProcess() {
    std::fflush(stdout);
    std::exit(0);
}

void readCommandToken(char* buffer) {
    if (hasPushedBack) {
        std::memcpy(buffer, pushedBack, TokenSize);
        hasPushedBack = false;
        return;
    }
    if (!readToken(buffer, TokenSize)) endProcess();
}

void putBackToken(const char* word) {
    std::strncpy(pushedBack, word, TokenSize - 1);
    pushedBack[TokenSize - 1] = 0;
    hasPushedBack = true;
}

void forgetPutBackToken() { hasPushedBack = false; }

bool readIntegerArgument(int& value) {
    char word[TokenSize];
    readCommandToken(word);
    int i = 0;
    bool negative = false;
    if (word[i] == '-' || word[i] == '+') negative = word[i++] == '-';
    if (!std::isdigit(static_cast<unsigned char>(word[i]))) {
        putBackToken(word);
        return false;
    }
    long long n = 0;
    // Once n passes INT_MAX, further digits are skipped, so n cannot overflow: 99999999999 ends as
    // INT_MAX, -99999999999 as INT_MIN.
    for (; std::isdigit(static_cast<unsigned char>(word[i])); ++i)
        if (n <= INT_MAX) n = n * 10 + (word[i] - '0');
    if (n > INT_MAX) n = negative ? -(long long)INT_MIN : INT_MAX;  // saturate
    value = negative ? int(-n) : int(n);
    // From "40/5" value gets 40, and "/5" is the next word read.
    if (word[i] != 0) putBackToken(word + i);
    return true;
}
