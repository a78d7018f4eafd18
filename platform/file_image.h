// A whole file read into memory: what the file held when it was read stays, whatever happens
// to the file afterwards (a mapping of a file that another program cuts short would fault at
// the next touch of the pages past its new end).
#pragma once

#include <vector>

// False, with errno set, when the file cannot be opened or read or is not a regular file.
bool readWholeFile(const char* path, std::vector<unsigned char>& bytes);
