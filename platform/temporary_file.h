// Files written under a temporary name in the folder of their final name: work files that are
// removed once done with, and new versions of files that take the place of the old ones only
// when they are complete, so that a failed writing (a full disk) leaves the old ones as they
// were.
#pragma once

#include <cstdio>
#include <string>

class TemporaryFile {
   public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    // Closes the file and removes it, unless it was installed under its final name.
    ~TemporaryFile();

    // Creates a new empty file, open for writing and reading, named after nearPath with a
    // suffix of its own (so in the same folder). False, with errno set, when it cannot be made.
    bool create(const std::string& nearPath);
    std::FILE* stream() const { return stream_; }
    const std::string& path() const { return path_; }
    // What was written goes to the disk (sync: down to the device) and the file is closed.
    // False, with errno set, when any write failed.
    bool finish(bool sync);
    // Opens what was written for reading from its start (after finish, or while still open
    // for writing). False, with errno set, on failure.
    bool openForReading();
    // Closes and removes the file now.
    void remove();

   private:
    friend bool installFiles(TemporaryFile* const files[], const std::string finalPaths[], int count,
                             std::string& failedPath);
    std::string path_;
    std::FILE* stream_ = nullptr;
    bool exists_ = false;
};

// Renames the finished files (see finish) to their final names, all or none: when one cannot
// be renamed, the final files already replaced get their old versions back. False, with errno
// set and failedPath naming the final file that could not be replaced, on failure.
bool installFiles(TemporaryFile* const files[], const std::string finalPaths[], int count,
                  std::string& failedPath);
