/*
 * Looks up single values in an INI-style file and falls back to the caller's default. Both readers
 * go through lookUp, which opens and scans the file anew on every call, so nothing is cached and
 * later edits are seen. readProfileString copies the text into a fixed buffer, while
 * readProfileInt parses a leading number.
 */
#include "platform/config.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

// Narrows the half-open range from b to e from both ends; a string of blanks ends with b == e and
// gives an empty result.
std::string trimBlanks(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

namespace {

bool sameWord(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Finds the raw value of section/key; false when the file, section or key is missing.
bool lookUp(const std::string& file, const char* section, const char* key, std::string& value) {
    // Reads line by line and stops at the first match, so an earlier duplicate key wins.
    FILE* f = std::fopen(file.c_str(), "r");
    if (!f) return false;
    bool inSection = false, found = false;
    std::string line;
    int c;
    for (;;) {
        line.clear();
        while ((c = std::fgetc(f)) != EOF && c != '\n') line.push_back(char(c));
        // Trimming also drops the carriage return of files with CRLF line ends.
        std::string t = trimBlanks(line);
        if (!t.empty() && t[0] == '[') {
            size_t close = t.find(']');
            // Every header line resets the state; one without a closing bracket leaves no section
            // active.
            inSection = close != std::string::npos && sameWord(trimBlanks(t.substr(1, close - 1)), section);
        } else if (inSection && !t.empty() && t[0] != ';') {
            // Splits at the first equals sign, so the value itself may contain more: "A=b=c" gives
            // "b=c".
            size_t eq = t.find('=');
            if (eq != std::string::npos && sameWord(trimBlanks(t.substr(0, eq)), key)) {
                value = trimBlanks(t.substr(eq + 1));
                // Path="C:\My Tables": the quotes a user puts around a value are not part of it.
                if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                    value = value.substr(1, value.size() - 2);
                found = true;
                break;
            }
        }
        // Tested only after the line is handled, so a last line without a newline still counts.
        if (c == EOF) break;
    }
    std::fclose(f);
    return found;
}

}  // namespace

// A path that does not fit the buffer makes getcwd fail and also gives an empty string.
std::string currentDirectory() {
    char path[4096];
    if (!getcwd(path, sizeof path)) return std::string();
    return std::string(path);
}

void readProfileString(const std::string& file, const char* section, const char* key,
                       const char* defaultValue, char* out, int size) {
    std::string value;
    if (!lookUp(file, section, key, value)) value = defaultValue;
    if (size <= 0) return;
    // One byte is kept for the terminator: size 4 stores at most 3 characters. The check above
    // keeps size - 1 from going negative.
    size_t n = value.size() < size_t(size - 1) ? value.size() : size_t(size - 1);
    std::memcpy(out, value.data(), n);
    out[n] = 0;
}

long long readProfileInt(const std::string& file, const char* section, const char* key,
                         long long defaultValue) {
    std::string value;
    if (!lookUp(file, section, key, value)) return defaultValue;
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    // "12 MB" gives 12, while "MB" or a lone "-" gives the default.
    if (i >= value.size() || !std::isdigit(static_cast<unsigned char>(value[i]))) return defaultValue;
    long long n = 0;
    for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); ++i) {
        // Up to this bound n * 10 + 9 still fits. Saturating at LLONG_MAX also keeps the negation
        // below in range.
        if (n > (LLONG_MAX - 9) / 10) {  // absurdly long: saturate rather than overflow
            n = LLONG_MAX;
            break;
        }
        n = n * 10 + (value[i] - '0');
    }
    return negative ? -n : n;
}
