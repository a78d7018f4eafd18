/*
 * Builds the ordered list of paths where a configuration file may lie and classifies a single
 * path. The user and program folders are worked out from the environment and from /proc, and drop
 * out of the list when they cannot be determined. The list is built without touching the
 * candidates; fileState does the checking.
 */
#include "platform/config_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/paths.h"

#ifndef TORVIK_SYSCONFDIR
// A build can define its own folder; this is only the fallback.
#define TORVIK_SYSCONFDIR "/etc"
#endif

namespace {

std::string userConfigurationFolder() {
    // A relative XDG_CONFIG_HOME is to be ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // The test for a leading slash also rejects an empty value, which then falls through to HOME.
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/torvik";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != 0) return std::string(home) + "/.config/torvik";
    return std::string();
}

std::string programFolder() {
    char path[4096];
    // readlink adds no terminator, so one byte is held back for the zero written below.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    path[n] = 0;
    return folderOf(path);
}

}  // namespace

// Order is priority, and a folder that turns up twice is listed twice.
std::vector<std::string> configurationCandidates(const std::string& workingDirectory, const char* fileName) {
    std::vector<std::string> files{workingDirectory + "/" + fileName};
    for (const std::string& folder :
         {userConfigurationFolder(), programFolder(), std::string(TORVIK_SYSCONFDIR "/torvik")})
        if (!folder.empty()) files.push_back(folder + "/" + fileName);
    return files;
}

// stat follows symbolic links, so a dangling link counts as Missing. A folder that may not be
// searched fails with EACCES and counts as Unreadable.
FileState fileState(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileState::Missing : FileState::Unreadable;
    // A folder cannot be read as a file, and a pipe or a device could block the start-up.
    if (!S_ISREG(info.st_mode)) return FileState::Unreadable;
    // Opening the file tests the actual read permission, which stat alone does not show.
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return FileState::Unreadable;
    std::fclose(f);
    return FileState::Readable;
}
