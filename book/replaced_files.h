// The files a run of the builder writes (the two book files, or the two classification
// files): written under temporary names beside their final ones, they replace the old files
// together only when all of them are complete. On any failure the builder says which file
// failed and why, the old files stay as they were and the temporary ones are removed.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/temporary_file.h"

class ReplacedFiles {
   public:
    // The final names, in the order in which they will be put in place.
    explicit ReplacedFiles(std::vector<std::string> finalPaths);
    // Creates the temporary file of final name i; false, with the message, when it cannot.
    bool create(int i);
    std::FILE* stream(int i) const { return files_[size_t(i)]->stream(); }
    // A write to file i failed (errno tells why): the message, and nothing will be put in place.
    bool writeFailed(int i);
    // Every file to the disk, then all in place; false, with the message, when anything failed.
    bool install();
    // Nothing will be put in place; the temporary files are removed.
    void abandon();
    bool failed() const { return failed_; }

   private:
    bool fail(const char* what, const std::string& path, int error);

    std::vector<std::string> finalPaths_;
    std::vector<std::unique_ptr<TemporaryFile>> files_;
    bool failed_ = false;
};
