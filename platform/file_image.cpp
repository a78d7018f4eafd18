#include "platform/file_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool readWholeFile(const char* path, std::vector<unsigned char>& bytes) {
    bytes.clear();
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool stated = fstat(fd, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        const int error = !stated ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = error;
        return false;
    }
    // The size is only a guess, the file may change while it is read; the spare byte lets the
    // read that finds the end come without growing the buffer.
    bytes.resize(size_t(st.st_size) + 1);
    size_t done = 0;
    for (;;) {
        if (done == bytes.size()) bytes.resize(bytes.size() + 65536);
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            close(fd);
            bytes.clear();
            errno = error;
            return false;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    close(fd);
    bytes.resize(done);
    return true;
}
