// torvik-emd IN OUT: writes the block-compressed form of the raw table IN to OUT and prints
// the sizes and the copy distances chosen.
#include <cstdio>
#include <vector>

#include "egtb/block_writer.h"

namespace {

// Appends to bytes without clearing it first. An empty file counts as success and adds nothing, so
// main leaves that case to compressTable.
bool readWholeFile(const char* path, std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    uint8_t buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    // fread returns 0 both at end of file and on an error; only ferror tells them apart, and it
    // has to be asked before fclose ends the stream.
    const bool good = !std::ferror(file);
    std::fclose(file);
    return good;
}

}  // namespace

// Exit status is 2 for a wrong argument count, 1 when reading, compressing or writing fails.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: torvik-emd IN OUT\n");
        return 2;
    }
    std::vector<uint8_t> table;
    if (!readWholeFile(argv[1], table)) {
        std::fprintf(stderr, "torvik-emd: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> packed;
    CompressionSummary summary;
    if (!compressTable(table.data(), table.size(), packed, &summary)) {
        std::fprintf(stderr, "torvik-emd: %s is empty or too large\n", argv[1]);
        return 1;
    }
    // Opened only once compression has succeeded, because "wb" truncates: a rejected IN leaves an
    // existing OUT as it was.
    std::FILE* out = std::fopen(argv[2], "wb");
    const bool written = out && std::fwrite(packed.data(), 1, packed.size(), out) == packed.size();
    // fclose comes before the test of written so that the file is closed even after a short write.
    // It also flushes buffered data, so a full disk may show up only here.
    if (!out || std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "torvik-emd: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %zu bytes -> %zu bytes (%.2f:1), %lld blocks, %lld stored raw, header %lld bytes\n",
                argv[2], table.size(), packed.size(),
                static_cast<double>(table.size()) / static_cast<double>(packed.size()),
                static_cast<long long>(summary.blocks), static_cast<long long>(summary.rawBlocks),
                static_cast<long long>(summary.headerBytes));
    std::printf("distances:");
    for (uint32_t d : summary.distances) std::printf(" %u", d);
    std::printf("\n");
    return 0;
}
