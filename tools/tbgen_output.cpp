#include "tools/tbgen_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "egtb/block_writer.h"
#include "egtb/indexing.h"

namespace {

std::string systemError() { return std::strerror(errno); }

}  // namespace

bool writeWholeFile(const std::string& path, const void* data, size_t size, std::string& failure) {
    // mkstemp's name lies in the same folder, so the rename below cannot cross file systems.
    std::string temporary = path + ".partXXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        failure = "cannot write in the folder of " + path + ": " + systemError();
        return false;
    }
    std::FILE* file = fdopen(fd, "wb");
    bool good = file != nullptr;
    if (good) good = std::fwrite(data, 1, size, file) == size;
    if (good) good = std::fflush(file) == 0 && fsync(fd) == 0;
    if (file ? std::fclose(file) != 0 : close(fd) != 0) good = false;
    // mkstemp makes the file readable by its owner only; a table is for everybody to read.
    const mode_t mask = umask(0);
    umask(mask);
    if (good) good = chmod(temporary.c_str(), 0666 & ~mask) == 0;
    if (good) good = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!good) {
        failure = "cannot write " + path + ": " + systemError();
        std::remove(temporary.c_str());
    }
    return good;
}

bool writeTableFiles(const std::string& dir, int id, const std::vector<int8_t> values[2], bool compressed,
                     int64_t& bytesWritten, std::string& failure) {
    static const char* const Extensions[2] = {"nbw", "nbb"};
    for (int side = 0; side < 2; ++side) {
        const std::string base = dir + "/" + TableNames[id], ext = Extensions[side];
        const std::string raw = base + "." + ext, packedName = raw + ".emd", thirdName = base + ext + ".emd";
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
        if (!writeWholeFile(compressed ? packedName : raw, data, size, failure)) return false;
        bytesWritten += int64_t(size);
        for (const std::string& other : {raw, packedName, thirdName})
            if (other != (compressed ? packedName : raw)) std::remove(other.c_str());
    }
    return true;
}

bool prepareOutputFolder(const std::string& dir, std::string& failure) {
    struct stat info;
    if (stat(dir.c_str(), &info) != 0 && mkdir(dir.c_str(), 0777) != 0) {
        failure = "cannot make the folder " + dir + ": " + systemError();
        return false;
    }
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || access(dir.c_str(), W_OK | X_OK) != 0) {
        failure = dir + " is not a folder this program can write in";
        return false;
    }
    return true;
}
