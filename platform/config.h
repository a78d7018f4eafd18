// Read-only look-ups in an INI-style configuration file: "[Section]" headers and
// "Key=Value" lines, sections and keys matched without regard to case.
#pragma once

#include <string>

// s without its leading and trailing blanks.
std::string trimBlanks(const std::string& s);
// The working directory (empty if it cannot be read).
std::string currentDirectory();
// The value of key in section, surrounding blanks and one pair of double quotes around it
// removed, cut to size - 1 characters;
// the default when the file, section or key is missing.
void readProfileString(const std::string& file, const char* section, const char* key,
                       const char* defaultValue, char* out, int size);
// The leading decimal number of the value (an optional sign, then digits); the default when
// the file, section or key is missing or the value does not start with a number.
long long readProfileInt(const std::string& file, const char* section, const char* key,
                         long long defaultValue);
