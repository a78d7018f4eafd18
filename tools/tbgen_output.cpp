#include "tools/tbgen_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "egtb/block_writer.h"
#include "egtb/indexing.h"
#include "platform/temporary_file.h"

bool writeTableFiles(const std::string& dir, int id, const std::vector<int8_t> values[2], bool compressed,
                     int64_t& bytesWritten, std::string& failure) {
    static const char* const Extensions[2] = {"nbw", "nbb"};
    TemporaryFile files[2];
    std::string finalPaths[2];
    int64_t bytes = 0;
    for (int side = 0; side < 2; ++side) {
        const std::string raw = dir + "/" + TableNames[id] + "." + Extensions[side];
        finalPaths[side] = compressed ? raw + ".emd" : raw;
        std::vector<uint8_t> packed;
        const void* data = values[side].data();
        size_t size = values[side].size();
        if (compressed) {
            if (!compressTable(reinterpret_cast<const uint8_t*>(data), size, packed, nullptr)) {
                failure = "cannot compress " + raw;
                return false;
            }
            data = packed.data();
            size = packed.size();
        }
        if (!files[side].create(finalPaths[side]) ||
            std::fwrite(data, 1, size, files[side].stream()) != size || !files[side].finish(true)) {
            failure = "cannot write " + finalPaths[side] + ": " + std::strerror(errno);
            return false;
        }
        bytes += int64_t(size);
    }
    // Both sides take their names together, or neither does.
    TemporaryFile* const written[2] = {&files[0], &files[1]};
    std::string failedPath;
    if (!installFiles(written, finalPaths, 2, failedPath)) {
        failure = "cannot write " + failedPath + ": " + std::strerror(errno);
        return false;
    }
    bytesWritten += bytes;
    // The engine would take the table under another of its names before this one.
    for (int side = 0; side < 2; ++side) {
        const std::string base = dir + "/" + TableNames[id], ext = Extensions[side];
        for (const std::string& other : {base + "." + ext, base + "." + ext + ".emd", base + ext + ".emd"})
            if (other != finalPaths[side]) std::remove(other.c_str());
    }
    return true;
}

bool prepareOutputFolder(const std::string& dir, std::string& failure) {
    struct stat info;
    if (stat(dir.c_str(), &info) != 0 && mkdir(dir.c_str(), 0777) != 0) {
        failure = "cannot make the folder " + dir + ": " + std::strerror(errno);
        return false;
    }
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || access(dir.c_str(), W_OK | X_OK) != 0) {
        failure = dir + " is not a folder this program can write in";
        return false;
    }
    return true;
}
