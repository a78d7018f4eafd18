// The book builder on arbitrary PGN text: tokenizer, tags, move reading, the position table
// (a small pool, so that running out is reached too) and the writing of the book files. The
// input's length picks the depth, and one length in five names the file "eco.pgn" for the
// classification mode.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "book/encyclopedia.h"
#include "position/signatures.h"
#include "position/tables.h"

namespace {

std::string scratchFolder() {
    char folder[] = "/tmp/torvik-fuzz-pgn-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The builder's reports go nowhere, and a key wait never finds a terminal.
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = scratchFolder();
    const bool classification = size % 5 == 0;
    const std::string file = folder + (classification ? "/eco.pgn" : "/games.pgn");
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    EncyclopediaOptions options;
    options.depth = 4 + int(size % 17);
    options.memoryBytes = 16 * 1024;  // the smallest table: runs and their merging come in often
    options.mergeFanIn = 3;
    runEncyclopedia(file.c_str(), options);
    return 0;
}
