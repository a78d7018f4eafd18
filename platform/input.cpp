#include "platform/input.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Bytes read from file descriptor 0 but not yet consumed live in [head, tail).
char buffer_[1 << 16];
int head_ = 0;
int tail_ = 0;
bool endOfInput_ = false;
// A read came back empty, or "quit": from then on every read answers nothing.
bool closed_ = false;
// A word put back by a reader that read one word too many.
char unread_[128];
bool hasUnread_ = false;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// One read() into the free end of the buffer. Blocking unless poll said data is there.
void fillOnce() {
    if (endOfInput_) return;
    if (head_ == tail_) head_ = tail_ = 0;
    if (tail_ == int(sizeof buffer_)) {
        std::memmove(buffer_, buffer_ + head_, size_t(tail_ - head_));
        tail_ -= head_;
        head_ = 0;
        if (tail_ == int(sizeof buffer_)) return;  // full of one unread word: let the caller consume
    }
    for (;;) {
        ssize_t n = read(0, buffer_ + tail_, sizeof buffer_ - size_t(tail_));
        if (n > 0) {
            tail_ += int(n);
            return;
        }
        if (n < 0 && errno == EINTR) continue;
        endOfInput_ = true;  // end of file, or an input we cannot read any more
        return;
    }
}

// Next byte, or -1 at end of input.
int nextByte() {
    if (head_ == tail_) fillOnce();
    if (head_ == tail_) return -1;
    return static_cast<unsigned char>(buffer_[head_++]);
}

int peekByte() {
    if (head_ == tail_) fillOnce();
    if (head_ == tail_) return -1;
    return static_cast<unsigned char>(buffer_[head_]);
}

// The reader of our standard output has gone (a GUI killed or closed): a write has failed, or
// the pipe reports that nobody reads it. Nobody is left to answer, so the session is over.
bool outputGone() {
    if (std::ferror(stdout)) return true;
    pollfd p{1, 0, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLERR);
}

bool bufferHoldsWord() {
    for (int i = head_; i < tail_; ++i)
        if (!isBlank(buffer_[i])) return true;
    return false;
}

// A read that gets nothing closes the input for good.
bool nothingRead(char* buffer, int size) {
    if (size > 0) buffer[0] = 0;
    closed_ = true;
    return false;
}

}  // namespace

bool readToken(char* buffer, int size) {
    if (closed_ || outputGone()) return nothingRead(buffer, size);
    if (hasUnread_) {
        hasUnread_ = false;
        if (size > 0) {
            std::strncpy(buffer, unread_, size_t(size - 1));
            buffer[size - 1] = 0;
        }
        return true;
    }
    int c = peekByte();
    while (c >= 0 && isBlank(char(c))) {
        ++head_;
        c = peekByte();
    }
    if (c < 0) return nothingRead(buffer, size);
    int length = 0;
    while (c >= 0 && !isBlank(char(c))) {
        if (length < size - 1) buffer[length++] = char(c);
        ++head_;
        c = peekByte();
    }
    if (size > 0) buffer[length] = 0;
    return true;
}

void unreadToken(const char* word) {
    std::strncpy(unread_, word, sizeof unread_ - 1);
    unread_[sizeof unread_ - 1] = 0;
    hasUnread_ = true;
}

bool readRestOfLine(char* buffer, int size) {
    if (closed_) return nothingRead(buffer, size);
    int length = 0;
    int c = nextByte();
    if (c < 0) return nothingRead(buffer, size);
    while (c >= 0 && c != '\n') {
        if (length < size - 1) buffer[length++] = char(c);
        c = nextByte();
    }
    if (length > 0 && buffer[length - 1] == '\r') --length;
    if (size > 0) buffer[length] = 0;
    return true;
}

bool inputClosed() { return closed_; }

void closeInput() { closed_ = true; }

int inputPending() {
    if (closed_ || hasUnread_ || bufferHoldsWord() || endOfInput_ || outputGone()) return 1;
    // Pull in whatever has arrived, without blocking, until a word or the end of input shows;
    // blanks alone (a lone newline) are not a command.
    for (;;) {
        head_ = tail_ = 0;  // only blanks are buffered here: drop them to make room
        pollfd p{0, POLLIN, 0};
        int r = poll(&p, 1, 0);
        if (r <= 0) return 0;
        if (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
            if (p.revents & POLLNVAL) {
                endOfInput_ = true;
                return 1;
            }
            fillOnce();
            if (bufferHoldsWord() || endOfInput_) return 1;
            continue;
        }
        return 0;
    }
}

bool wordPending() {
    if (closed_) return false;
    if (hasUnread_ || bufferHoldsWord()) return true;
    inputPending();  // pulls in what has arrived, without blocking
    return hasUnread_ || bufferHoldsWord();
}

void waitForKey() {
    // Only a person at a terminal can press a key: a pipe or a closed input (a GUI, a script)
    // is never waited on and never loses a word to the wait.
    if (!isatty(0)) return;
    if (hasUnread_ || head_ < tail_) {  // a key typed ahead ends the wait at once
        if (hasUnread_)
            hasUnread_ = false;
        else
            ++head_;
        return;
    }
    // One key, without waiting for the end of the line and without echo.
    termios saved;
    const bool raw = tcgetattr(0, &saved) == 0;
    if (raw) {
        termios single = saved;
        single.c_lflag &= tcflag_t(~(ICANON | ECHO));
        single.c_cc[VMIN] = 1;
        single.c_cc[VTIME] = 0;
        tcsetattr(0, TCSANOW, &single);
    }
    char key;
    while (read(0, &key, 1) < 0 && errno == EINTR) {
    }
    if (raw) tcsetattr(0, TCSANOW, &saved);
}

void resetInputReader() {
    hasUnread_ = false;
    head_ = tail_ = 0;
    endOfInput_ = false;
    closed_ = false;
}
