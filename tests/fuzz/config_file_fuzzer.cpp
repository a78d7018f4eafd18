// The configuration reader on arbitrary file contents: every key the engine reads, as text and
// as a number, and as a folder list.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/config.h"
#include "platform/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = "/tmp/torvik-fuzz-" + std::to_string(getpid()) + ".ini";
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    static const char* const keys[][2] = {{"OpeningBook", "Path"},
                                          {"OpeningBook", "Tournament"},
                                          {"HashTable", "Size"},
                                          {"Endgame", "Path"},
                                          {"Endgame", "CacheSizeMb"}};
    char text[128];
    for (const auto& k : keys) {
        readProfileString(file, k[0], k[1], "default", text, sizeof text);
        readProfileInt(file, k[0], k[1], 15);
        // Folder values are split and resolved as the start-up does for a file outside the
        // working directory.
        for (const std::string& folder : splitFolderList(text)) resolvePath(folder, "/etc/torvik");
    }
    return 0;
}
