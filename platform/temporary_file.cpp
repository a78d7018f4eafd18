#include "platform/temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Names are made unique within the process by a counter, across processes by the process id;
// O_EXCL settles any leftover of an earlier process that had the same id.
std::string uniqueName(const std::string& nearPath, const char* ending) {
    static unsigned counter = 0;
    return nearPath + "." + std::to_string(getpid()) + "-" + std::to_string(++counter) + ending;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The renames themselves reach the disk.
void syncFolder(const std::string& path) {
    const int fd = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

TemporaryFile::~TemporaryFile() { remove(); }

bool TemporaryFile::create(const std::string& nearPath) {
    remove();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = uniqueName(nearPath, ".tmp");
        // 0666 less the umask, as a file created by fopen would be.
        const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        stream_ = fdopen(fd, "w+b");
        if (!stream_) {
            const int error = errno;
            close(fd);
            unlink(name.c_str());
            errno = error;
            return false;
        }
        path_ = name;
        exists_ = true;
        return true;
    }
    errno = EEXIST;
    return false;
}

bool TemporaryFile::finish(bool sync) {
    if (!stream_) return exists_;
    bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
    int error = ok ? 0 : errno;
    if (ok && sync && fsync(fileno(stream_)) != 0) ok = false, error = errno;
    if (std::fclose(stream_) != 0 && ok) ok = false, error = errno;
    stream_ = nullptr;
    if (!ok) errno = error ? error : EIO;
    return ok;
}

bool TemporaryFile::openForReading() {
    if (!exists_) {
        errno = ENOENT;
        return false;
    }
    if (stream_ && !finish(false)) return false;
    stream_ = std::fopen(path_.c_str(), "rb");
    return stream_ != nullptr;
}

void TemporaryFile::remove() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    if (exists_) unlink(path_.c_str());
    exists_ = false;
}

bool installFiles(TemporaryFile* const files[], const std::string finalPaths[], int count,
                  std::string& failedPath) {
    // Each final file that exists keeps a second name until all are in place, so that a
    // failure halfway can give it back (where the file system has no links, it cannot).
    std::vector<std::string> backups(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string backup = uniqueName(finalPaths[i], ".old");
        if (link(finalPaths[i].c_str(), backup.c_str()) == 0) backups[size_t(i)] = backup;
    }
    int installed = 0;
    int error = 0;
    for (; installed < count; ++installed) {
        TemporaryFile& f = *files[installed];
        if (f.stream_ || !f.exists_ || rename(f.path_.c_str(), finalPaths[installed].c_str()) != 0) {
            error = f.stream_ || !f.exists_ ? EINVAL : errno;
            failedPath = finalPaths[installed];
            break;
        }
        f.exists_ = false;
    }
    if (installed < count) {
        for (int i = installed - 1; i >= 0; --i) {
            if (!backups[size_t(i)].empty())
                rename(backups[size_t(i)].c_str(), finalPaths[i].c_str());
            else
                unlink(finalPaths[i].c_str());
        }
    }
    for (const std::string& backup : backups)
        if (!backup.empty()) unlink(backup.c_str());
    if (count > 0) syncFolder(finalPaths[0]);
    errno = error;
    return installed == count;
}
