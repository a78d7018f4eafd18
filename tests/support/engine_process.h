// Runs the built engine as a separate process, as a GUI would: words in on its standard
// input, lines out of its standard output.
#pragma once

#include <string>
#include <vector>

// How the engine is started. By default the built engine, and a folder given as its working
// directory gets an empty Torvik4.ini when it has none: the engine then takes its defaults, and
// neither the user's configuration nor the build tree's (found beside the engine) leaks into a
// test.
struct EngineSetup {
    std::string binary;                    // empty: the built engine
    std::vector<std::string> environment;  // "NAME=value" set, "NAME" removed, in the engine only
    bool ownConfiguration = true;          // false: the folder is left as it is
    // Signal dispositions the engine inherits, as from a GUI or a shell that ignores some
    // signals (an ignored signal stays ignored across exec unless the engine resets it). By
    // default it inherits the test's own: SIGPIPE ignored.
    std::vector<int> ignoredSignals;
    std::vector<int> defaultSignals;
};

struct EngineRun {
    std::string output;
    int exitStatus = -1;  // -1 when it did not exit by itself in time (it was killed)
};

// Exit status of an engine ended by signal n (as a shell reports it).
constexpr int killedBySignal(int n) { return 128 + n; }

// Starts the engine in workDir with args, writes input, closes its standard input, and
// collects everything it prints until it exits (killed after timeoutSeconds).
EngineRun runEngine(const std::string& input, const std::vector<std::string>& args = {},
                    const std::string& workDir = "", int timeoutSeconds = 30, const EngineSetup& setup = {});

// An engine kept running for a conversation.
class EngineSession {
   public:
    explicit EngineSession(const std::vector<std::string>& args = {}, const std::string& workDir = "",
                           const EngineSetup& setup = {});
    ~EngineSession();
    void send(const std::string& text);
    void closeInput();
    // Stops reading the engine's output, as a GUI that was killed: the pipe has no reader.
    void closeOutput();
    void signal(int n);
    // Reads until a line containing pattern arrives; returns that line, or "" on timeout/exit.
    std::string waitForLine(const std::string& pattern, int timeoutSeconds = 30);
    // The lines the last waitForLine read before its match.
    const std::vector<std::string>& skippedLines() const { return skipped_; }
    // Waits for the process to end; its exit status (killedBySignal(n) when a signal ended
    // it), or -1 if it had to be killed after the timeout.
    int waitForExit(int timeoutSeconds = 30);
    const std::string& transcript() const { return transcript_; }
    // Processor time (user and system, every thread) the engine has used so far; a bound on it
    // holds on a busy machine, where one on the wall clock does not.
    double processorSeconds() const;

   private:
    bool readSome(int timeoutMs);
    int pid_ = -1;
    int toEngine_ = -1;
    int fromEngine_ = -1;
    std::string pending_;
    std::vector<std::string> skipped_;
    std::string transcript_;
};

// A fresh empty directory under the system's temporary folder.
std::string makeTempDir();
// Lines of a text.
std::vector<std::string> splitLines(const std::string& text);
