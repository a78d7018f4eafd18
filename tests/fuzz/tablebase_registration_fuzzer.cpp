// Registration of one tablebase file of any size and content, under each of its three names,
// then reads through the block cache, also after the file has shrunk.
//   byte 0: table, byte 1: side (bit 0) and name (the rest), bytes 2-5: size minus the
//   table's own size, bytes 6-7: a later size, the rest: the file's first bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "egtb/indexing.h"
#include "egtb/registry.h"

namespace {

std::string directory() {
    static const std::string dir = [] {
        std::string d = "/tmp/torvik-fuzz-tb-" + std::to_string(getpid());
        mkdir(d.c_str(), 0700);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        initTablebaseIndexing();
        releaseTablebases();  // builds the empty material tree, as start-up does
        setTablebaseCache(4 * 8260);
        return true;
    }();
    (void)ready;
    if (size < 8) return 0;
    const int id = 1 + data[0] % TableCount;
    const int side = data[1] & 1;
    const int name = (data[1] >> 1) % 3;
    int32_t delta;
    std::memcpy(&delta, data + 2, 4);
    const uint16_t laterSize = uint16_t(data[6] | data[7] << 8);
    const int64_t expected = tablePositions(id, side);
    int64_t length = expected + delta % (1 << 20);
    if (length < 0) length = 0;

    const std::string ext = side == 0 ? "nbw" : "nbb";
    const std::string base = directory() + "/" + TableNames[id];
    const std::string path = name == 0   ? base + "." + ext
                             : name == 1 ? base + "." + ext + ".emd"
                                         : base + ext + ".emd";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    const size_t body = size - 8;
    std::fwrite(data + 8, 1, name == 0 && int64_t(body) > length ? size_t(length) : body, f);
    std::fclose(f);
    if (name == 0 && truncate(path.c_str(), length) != 0) return 0;

    std::string failure;
    const int result = examineTableFile(directory().c_str(), id, side, failure);
    if (name == 0 && (result == TableRegistered) != (length == expected)) std::abort();
    if (result == TableBroken && failure.compare(0, 4, "*** ") != 0) std::abort();
    if (result == TableRegistered) {
        for (size_t i = 8; i + 4 <= size && i < 40; i += 4) {
            uint32_t index;
            std::memcpy(&index, data + i, 4);
            const int v = readTableValue(id, side, index % uint32_t(expected + 1));
            if (v < -128 || v > 127) std::abort();
        }
        if (truncate(path.c_str(), laterSize) == 0) readTableValue(id, side, uint32_t(expected - 1));
    }
    releaseTablebases();
    std::remove(path.c_str());
    return 0;
}
