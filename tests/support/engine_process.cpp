/*
 * Runs the engine as a child process and talks to it through two pipes. What readSome receives
 * goes both to transcript_, which keeps everything, and to pending_, from which waitForLine takes
 * complete lines. waitForExit collects the remaining output and then the exit status, after which
 * the session has no process left to signal. runEngine does the whole round for a fixed input:
 * send, close the input, wait, return the transcript.
 */
#include "support/engine_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int spawn(const std::vector<std::string>& args, const std::string& workDir, const EngineSetup& setup,
          int& toChild, int& fromChild) {
    // ctest marks the tests it labels "unit"; those run in their own process only.
    if (std::getenv("TORVIK_UNIT_TEST"))
        ADD_FAILURE()
            << "this test starts the engine as a process: label it \"process\" in tests/CMakeLists.txt";
    // Creates an empty configuration file only where there is none, so one that a test wrote
    // beforehand keeps its content.
    if (setup.ownConfiguration && !workDir.empty()) {
        const std::string ini = workDir + "/Torvik4.ini";
        std::FILE* f = access(ini.c_str(), F_OK) != 0 ? std::fopen(ini.c_str(), "a") : nullptr;
        if (f != nullptr) std::fclose(f);
    }
    const std::string binary = setup.binary.empty() ? std::string(TORVIK_BINARY) : setup.binary;
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return -1;
    // Without this, writing to an engine that has ended would kill the test process; send relies
    // on getting an error instead. The child inherits the ignored signal through execv unless
    // defaultSignals lists it.
    signal(SIGPIPE, SIG_IGN);
    int pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        // Standard error shares the pipe, so the transcript holds both streams.
        dup2(out[1], 2);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        // Status 127 tells that the folder could not be entered or, below, that the program could
        // not be started.
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(127);
        for (int n : setup.ignoredSignals) signal(n, SIG_IGN);
        for (int n : setup.defaultSignals) signal(n, SIG_DFL);
        for (const std::string& e : setup.environment) {
            // "NAME=value" sets a variable and "NAME" alone removes it. Only the first '='
            // separates, so "A=b=c" gives A the value "b=c".
            const size_t eq = e.find('=');
            if (eq == std::string::npos)
                unsetenv(e.c_str());
            else
                setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // The parent must drop the child's ends: a hangup on the output pipe is seen only once no
    // process holds its write end.
    close(in[0]);
    close(out[1]);
    toChild = in[1];
    fromChild = out[0];
    return pid;
}

int reap(int pid, int timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        // Asks without blocking, every 2 ms, so that the deadline can be kept. A process still
        // running then is killed, collected so that no zombie stays, and reported as -1.
        int r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : killedBySignal(WTERMSIG(status));
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(2000);
    }
}

}  // namespace

EngineRun runEngine(const std::string& input, const std::vector<std::string>& args,
                    const std::string& workDir, int timeoutSeconds, const EngineSetup& setup) {
    EngineSession session(args, workDir, setup);
    session.send(input);
    session.closeInput();
    EngineRun run;
    run.exitStatus = session.waitForExit(timeoutSeconds);
    run.output = session.transcript();
    return run;
}

EngineSession::EngineSession(const std::vector<std::string>& args, const std::string& workDir,
                             const EngineSetup& setup) {
    pid_ = spawn(args, workDir, setup, toEngine_, fromEngine_);
}

EngineSession::~EngineSession() {
    if (toEngine_ >= 0) close(toEngine_);
    // After waitForExit pid_ is -1 and there is nothing to kill.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status;
        waitpid(pid_, &status, 0);
    }
    if (fromEngine_ >= 0) close(fromEngine_);
}

void EngineSession::send(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // A pipe may take only part of the text, so the rest is offered again.
        ssize_t n = write(toEngine_, text.data() + done, text.size() - done);
        if (n <= 0) return;  // the engine has gone
        done += size_t(n);
    }
}

void EngineSession::closeInput() {
    if (toEngine_ >= 0) close(toEngine_);
    toEngine_ = -1;
}

void EngineSession::closeOutput() {
    if (fromEngine_ >= 0) close(fromEngine_);
    fromEngine_ = -1;
}

void EngineSession::signal(int n) {
    if (pid_ > 0) kill(pid_, n);
}

bool EngineSession::readSome(int timeoutMs) {
    if (fromEngine_ < 0) {
        // With the output closed, the wait is still spent here, so callers that loop do not spin.
        usleep(timeoutMs * 1000);
        return false;
    }
    pollfd p{fromEngine_, POLLIN, 0};
    // False may mean a timeout, the end of the output or an error; callers poll again to tell a
    // hangup apart.
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(fromEngine_, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending_.append(buffer, size_t(n));
    transcript_.append(buffer, size_t(n));
    return true;
}

std::string EngineSession::waitForLine(const std::string& pattern, int timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    skipped_.clear();
    for (;;) {
        size_t nl;
        // Lines already received are searched before any waiting. Those after the match stay in
        // pending_ for the next call, and so does an unfinished line, which is not compared until
        // its newline arrives.
        while ((nl = pending_.find('\n')) != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            if (line.find(pattern) != std::string::npos) return line;
            skipped_.push_back(line);
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) return "";
        if (!readSome(int(left.count())) && std::chrono::steady_clock::now() >= deadline) return "";
        pollfd p{fromEngine_, POLLIN, 0};
        // A hangup with nothing left to read means that no further line can come, so the wait ends
        // before the deadline.
        if (poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) && !(p.revents & POLLIN)) return "";
    }
}

int EngineSession::waitForExit(int timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // Reading while waiting keeps an engine with much output from blocking on a full pipe and
    // never reaching its exit.
    while (fromEngine_ >= 0 && std::chrono::steady_clock::now() < deadline) {
        if (!readSome(50)) {
            pollfd p{fromEngine_, POLLIN, 0};
            if (poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) && !(p.revents & POLLIN)) break;
        }
    }
    while (readSome(0)) {
    }
    int left =
        int(std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now())
                .count());
    // At least one second is left for the exit itself, even when reading used up the whole
    // timeout.
    int status = reap(pid_, left > 1 ? left : 1);
    // The number may be given to another process once this one is collected, so it must not be
    // signalled again.
    pid_ = -1;
    return status;
}

std::string makeTempDir() {
    char pattern[] = "/tmp/torvik-test-XXXXXX";
    char* dir = mkdtemp(pattern);
    return dir ? std::string(dir) : std::string("/tmp");
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        // A last line without a newline counts too, and blank lines are kept: "a\n\nb" gives "a",
        // "" and "b", while "a\n" gives just "a".
        if (nl == std::string::npos) nl = text.size();
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

double EngineSession::processorSeconds() const {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid_) + "/stat").c_str(), "r");
    if (!f) return -1;
    char text[1024];
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = 0;
    // Fields after the command name, which is in parentheses and may hold blanks: the state is
    // field 3, utime and stime fields 14 and 15.
    const char* p = std::strrchr(text, ')');
    if (!p) return -1;
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return -1;
    // Both times are in clock ticks: at 100 ticks per second, 120 and 30 make 1.5 seconds.
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}
