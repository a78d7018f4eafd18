/*
 * The temporary files go through create(), writing and install() as one unit. The first step to
 * fail goes through fail(), which prints the message and removes the temporary files; failed_ then
 * stays set, so later create() and install() calls return false at once.
 */
#include "book/replaced_files.h"

#include <cerrno>
#include <cstring>
#include <utility>

ReplacedFiles::ReplacedFiles(std::vector<std::string> finalPaths) : finalPaths_(std::move(finalPaths)) {
    // The two vectors stay parallel: index i names the same file in both.
    for (size_t i = 0; i < finalPaths_.size(); ++i) files_.push_back(std::make_unique<TemporaryFile>());
}

// Only the first failure is reported: what follows it is its consequence.
bool ReplacedFiles::fail(const char* what, const std::string& path, int error) {
    if (!failed_) {
        std::printf("ERREUR : %s %s (%s) : les fichiers existants sont gardés\n", what, path.c_str(),
                    std::strerror(error));
        std::fflush(stdout);
    }
    failed_ = true;
    abandon();
    return false;
}

void ReplacedFiles::abandon() {
    for (auto& f : files_) f->remove();
}

bool ReplacedFiles::create(int i) {
    if (failed_) return false;
    if (files_[size_t(i)]->create(finalPaths_[size_t(i)])) return true;
    // errno is read here, before fail() prints and removes files, which could change it.
    return fail("impossible de créer", finalPaths_[size_t(i)], errno);
}

bool ReplacedFiles::writeFailed(int i) {
    return fail("écriture impossible de", finalPaths_[size_t(i)], errno);
}

bool ReplacedFiles::install() {
    if (failed_) return false;
    // Every file whole on the disk before any takes the place of an old one.
    for (size_t i = 0; i < files_.size(); ++i)
        if (!files_[i]->finish(true)) return writeFailed(int(i));
    // Borrowed pointers only: files_ keeps ownership.
    std::vector<TemporaryFile*> files;
    for (auto& f : files_) files.push_back(f.get());
    std::string failedPath;
    if (!installFiles(files.data(), finalPaths_.data(), int(files.size()), failedPath))
        return fail("impossible de remplacer", failedPath, errno);
    return true;
}
