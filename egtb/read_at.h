// Reading a block of a table file at a given offset in one system call (pread), without the
// seek and the buffer copy of a stream: a probe whose block is not cached pays for each call.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Bytes read from file at offset into out, up to size (fewer only at the end of the file), or
// -1 on an error.
inline int64_t readAt(std::FILE* file, int64_t offset, void* out, size_t size) {
    const int fd = fileno(file);
    if (fd < 0 || offset < 0) return -1;
    size_t got = 0;
    while (got < size) {
        const ssize_t n = pread(fd, static_cast<char*>(out) + got, size - got, off_t(offset) + off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += size_t(n);
    }
    return int64_t(got);
}
