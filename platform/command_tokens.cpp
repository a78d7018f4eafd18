#include "platform/command_tokens.h"

#include <cctype>
#include <climits>

#include "platform/input.h"
#include "platform/saturate.h"

bool readCommandToken(char* buffer) { return readToken(buffer, TokenSize); }

namespace {

// The decimal digits at word[i], advancing i; past the int range the value only saturates.
long long readDigits(const char* word, int& i) {
    long long n = 0;
    for (; std::isdigit(static_cast<unsigned char>(word[i])); ++i)
        if (n <= INT_MAX) n = n * 10 + (word[i] - '0');
    return n;
}

// The next word when it starts with an optional sign and a digit: the sign is read into
// negative and i stands on the first digit. Otherwise the word is put back and false returned
// (false too at the end of input).
bool numberWord(char* word, int& i, bool& negative) {
    if (!readCommandToken(word)) return false;
    i = 0;
    negative = false;
    if (word[i] == '-' || word[i] == '+') negative = word[i++] == '-';
    if (std::isdigit(static_cast<unsigned char>(word[i]))) return true;
    unreadToken(word);
    return false;
}

// What follows a number in its word stays in the stream as the next word.
void keepRest(const char* word, int i) {
    if (word[i] != 0) unreadToken(word + i);
}

}  // namespace

bool readIntegerArgument(int& value) {
    char word[TokenSize];
    int i;
    bool negative;
    if (!numberWord(word, i, negative)) return false;
    const long long n = readDigits(word, i);
    value = saturateToInt(negative ? -n : n);
    keepRest(word, i);
    return true;
}

bool readMinutesSecondsArgument(int& minutes, int& seconds) {
    char word[TokenSize];
    int i;
    bool negative;
    if (!numberWord(word, i, negative)) return false;
    const long long m = readDigits(word, i);
    minutes = saturateToInt(negative ? -m : m);
    seconds = 0;
    if (word[i] == ':' && std::isdigit(static_cast<unsigned char>(word[i + 1]))) {
        ++i;
        const long long s = readDigits(word, i);
        seconds = saturateToInt(negative ? -s : s);
    }
    keepRest(word, i);
    return true;
}

bool readThousandthsArgument(int64_t& thousandths) {
    char word[TokenSize];
    int i;
    bool negative;
    if (!numberWord(word, i, negative)) return false;
    long long n = readDigits(word, i) * 1000;
    if (word[i] == '.') {
        ++i;
        for (int scale = 100; std::isdigit(static_cast<unsigned char>(word[i])); ++i, scale /= 10)
            n += (word[i] - '0') * scale;
    }
    thousandths = negative ? -n : n;
    keepRest(word, i);
    return true;
}
