// The whole engine on a fuzzed standard input: protocol and console words, numbers, moves,
// "edit" dialogues and "setboard" lines, read the way an interface or a console user would
// send them. Each input is one run of the engine from its start-up to its return: "quit" and
// the end of the input end the session as they do in the engine. Searches stop after a
// thousand nodes in this build. An input whose first byte is odd runs under protocol 2 (its
// configuration file says so), the others under protocol 1.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "driver/startup.h"
#include "platform/input.h"

namespace {

char folder[] = "/tmp/torvik-command-fuzz-XXXXXX";
int startFolder = -1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Files the commands write (book builder outputs and the like) land in a folder of our
    // own; the engine runs there, the fuzzer's corpus paths stay relative to where it started.
    startFolder = open(".", O_RDONLY | O_DIRECTORY);
    if (startFolder < 0 || !mkdtemp(folder)) std::abort();
    // The engine's answers are not what is checked; the sanitizers' reports go to stderr.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (chdir(folder) != 0) std::abort();
    FILE* ini = std::fopen("Torvik4.ini", "wb");
    if (!ini) std::abort();
    if (size > 0 && (data[0] & 1)) std::fputs("[Interface]\nProtocol=2\n", ini);
    std::fclose(ini);
    FILE* f = std::fopen("input", "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const int fd = open("input", O_RDONLY);
    if (fd < 0) std::abort();
    dup2(fd, 0);
    close(fd);
    resetInputReader();

    static char program[] = "torvik", mode[] = "xboard";
    static char* argv[] = {program, mode, nullptr};
    engineMain(2, argv);
    std::fflush(stdout);
    if (fchdir(startFolder) != 0) std::abort();
    return 0;
}
