#include "platform/command_tokens.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/saturate.h"
#include "platform/input.h"

#ifdef TORVIK_FUZZING
std::jmp_buf processEndPoint;
#endif

void endProcess() {
    std::fflush(stdout);
#ifdef TORVIK_FUZZING
    std::longjmp(processEndPoint, 1);
#endif
    std::exit(0);
}

void readCommandToken(char* buffer) {
    if (!readToken(buffer, TokenSize)) endProcess();
}

bool readIntegerArgument(int& value) {
    char word[TokenSize];
    readCommandToken(word);
    int i = 0;
    bool negative = false;
    if (word[i] == '-' || word[i] == '+') negative = word[i++] == '-';
    if (!std::isdigit(static_cast<unsigned char>(word[i]))) {
        unreadToken(word);
        return false;
    }
    long long n = 0;
    for (; std::isdigit(static_cast<unsigned char>(word[i])); ++i)
        if (n <= INT_MAX) n = n * 10 + (word[i] - '0');  // past the int range it only saturates
    value = saturateToInt(negative ? -n : n);
    if (word[i] != 0) unreadToken(word + i);
    return true;
}
