#include "platform/file_map.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

bool mapFileReadOnly(const char* path, MappedFile& file) {
    file = MappedFile{};
    int fd = open(path, O_RDONLY);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    if (st.st_size > 0) {
        void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            close(fd);
            return false;
        }
        file.data = static_cast<const unsigned char*>(p);
        file.size = size_t(st.st_size);
    }
    close(fd);
    return true;
}

void unmapFile(MappedFile& file) {
    if (file.data) munmap(const_cast<unsigned char*>(file.data), file.size);
    file = MappedFile{};
}
