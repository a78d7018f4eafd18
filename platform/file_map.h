// Read-only mapping of a whole file into memory.
#pragma once

#include <cstddef>

struct MappedFile {
    const unsigned char* data = nullptr;
    size_t size = 0;
};

// False when the file cannot be opened or mapped (an empty file maps to size 0, data null).
bool mapFileReadOnly(const char* path, MappedFile& file);
void unmapFile(MappedFile& file);
