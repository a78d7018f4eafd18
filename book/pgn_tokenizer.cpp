#include "book/pgn_tokenizer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/input.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Characters that end a word even without a blank: "e4{good}" and "Nf3)" are common.
bool endsWord(char c) { return isBlank(c) || c == '{' || c == '}' || c == '(' || c == ')' || c == ';'; }

// The next block of the file into the buffer; false at its end or on a read error (readError).
bool refill(PgnTokenizer& t) {
    if (t.endOfFile) return false;
    t.head = 0;
    t.tail = int(std::fread(t.buffer, 1, sizeof t.buffer, t.file));
    if (t.tail <= 0) {
        if (std::ferror(t.file)) t.readError = errno ? errno : EIO;
        t.tail = 0;
        t.endOfFile = true;
        return false;
    }
    return true;
}

// The UTF-8 byte-order mark that some programs put before the first tag.
void skipByteOrderMark(PgnTokenizer& t) {
    t.atFileStart = false;
    if (t.head == t.tail && !refill(t)) return;
    if (t.tail - t.head >= 3 && std::memcmp(t.buffer + t.head, "\xEF\xBB\xBF", 3) == 0) {
        t.head += 3;
        t.pieceBytes += 3;
    }
}

// The next piece of a line into t.line (without its newline). A line longer than the buffer
// is cut after the last blank that fits, so that no word is split; only a single word longer
// than the whole buffer is cut where it stands. False at the end of the file.
bool readLinePiece(PgnTokenizer& t) {
    int n = t.carried;
    t.carried = 0;
    t.pieceStartsLine = t.nextPieceStartsLine;
    t.pieceBytes = 0;
    if (t.atFileStart) skipByteOrderMark(t);
    bool lineEnded = false;
    constexpr int limit = PgnLineSize - 1;
    while (n < limit) {
        if (t.head == t.tail && !refill(t)) break;
        const int take = std::min(limit - n, t.tail - t.head);
        const char* start = t.buffer + t.head;
        const char* newline = static_cast<const char*>(std::memchr(start, '\n', size_t(take)));
        const int copy = newline ? int(newline - start) : take;
        std::memcpy(t.line + n, start, size_t(copy));
        n += copy;
        t.head += copy;
        t.pieceBytes += copy;
        if (newline) {
            ++t.head;
            ++t.pieceBytes;
            lineEnded = true;
            break;
        }
    }
    if (n == 0 && !lineEnded) return false;
    t.lineLength = n;
    if (!lineEnded && n == limit) {
        // Keep the unfinished last word for the next piece.
        int cut = n;
        while (cut > 0 && !isBlank(t.line[cut - 1])) --cut;
        if (cut > 0 && cut < n) {
            t.carried = n - cut;
            t.carriedFirst = t.line[cut];
            t.lineLength = cut;
        }
    }
    t.nextPieceStartsLine = lineEnded || t.endOfFile;
    while (t.lineLength > 0 && t.line[t.lineLength - 1] == '\r') --t.lineLength;
    t.line[t.lineLength] = '\0';
    return true;
}

// The carried word moves to the front of the buffer once the piece before it is used up.
void moveCarriedWord(PgnTokenizer& t) {
    if (t.carried == 0) return;
    t.line[PgnLineSize - 1 - t.carried] = t.carriedFirst;
    std::memmove(t.line, t.line + (PgnLineSize - 1 - t.carried), size_t(t.carried));
}

// A line opening with an Event tag: the count the builder checks its games against.
bool isEventTagLine(const char* line) {
    return std::strncmp(line, "[Event", 6) == 0 && (line[6] == ' ' || line[6] == '"' || line[6] == '\t');
}

// End of the tag opened at line[start]: the index of its "]", quoted values allowed to hold
// one; -1 when the line does not close it.
int tagEnd(const PgnTokenizer& t, int start) {
    bool quoted = false;
    for (int i = start + 1; i < t.lineLength; ++i) {
        const char c = t.line[i];
        if (quoted && c == '\\' && i + 1 < t.lineLength) {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ']' && !quoted) {
            return i;
        }
    }
    return -1;
}

// Cut to PgnTokenSize - 1 characters.
void copyToken(char* token, const char* from, int length) {
    length = std::min(length, PgnTokenSize - 1);
    std::memcpy(token, from, size_t(length));
    token[length] = '\0';
}

// Starts a new piece of a line; false at the end of the file.
bool nextPiece(PgnTokenizer& t, int64_t& bytesRead) {
    moveCarriedWord(t);
    if (!readLinePiece(t)) return false;
    t.linePending = true;
    t.linePosition = 0;
    t.newLine = true;
    bytesRead += t.pieceBytes;
    if (!t.pieceStartsLine) return true;
    t.droppingLine = false;
    ++t.lineNumber;
    if (isEventTagLine(t.line)) {
        ++t.eventLines;
        if (t.commentOpen || t.variationDepth > 0) {
            // A new game cannot start inside a comment: the previous one left it open.
            std::printf("\nProblème de balise/commentaire\n");
            std::printf("%d : %s\n", t.lineNumber, t.line);
            std::fflush(stdout);
            waitForKey();
            t.commentOpen = false;
            t.variationDepth = 0;
        }
    } else if (t.line[0] == '%' && !t.commentOpen) {
        t.droppingLine = true;  // escape line
    }
    return true;
}

}  // namespace

void startPgnTokenizer(PgnTokenizer& t, std::FILE* file) {
    t = PgnTokenizer{};
    t.file = file;
}

void endPgnGame(PgnTokenizer& t) {
    t.commentOpen = false;
    t.variationDepth = 0;
    t.droppingLine = true;
}

int nextPgnToken(char* token, PgnTokenizer& t, int64_t& bytesRead) {
    t.newLine = false;
    for (;;) {
        if (!t.linePending && !nextPiece(t, bytesRead)) return 0;
        if (t.droppingLine || t.linePosition >= t.lineLength) {
            t.linePending = false;
            continue;
        }
        const char* line = t.line;
        int& at = t.linePosition;
        const char c = line[at];
        if (isBlank(c)) {
            ++at;
            continue;
        }
        if (t.commentOpen) {
            const char* close =
                static_cast<const char*>(std::memchr(line + at, '}', size_t(t.lineLength - at)));
            if (!close) {
                at = t.lineLength;
            } else {
                t.commentOpen = false;
                at = int(close - line) + 1;
            }
            continue;
        }
        if (c == '{') {
            t.commentOpen = true;
            ++at;
            continue;
        }
        // A ";" comment runs to the end of its line.
        if (c == ';') {
            t.droppingLine = true;
            continue;
        }
        if (c == '(' || c == ')' || c == '}') {
            if (c == '(') ++t.variationDepth;
            if (c == ')' && t.variationDepth > 0) --t.variationDepth;
            ++at;
            continue;
        }
        if (c == '[' && t.variationDepth == 0) {
            const int end = tagEnd(t, at);
            if (end < 0) {
                t.droppingLine = true;  // a tag that does not close on its line is not read
                continue;
            }
            copyToken(token, line + at, end - at + 1);
            at = end + 1;
            return 1;
        }
        int end = at;
        while (end < t.lineLength && !endsWord(line[end])) ++end;
        const int start = at;
        at = end;
        if (t.variationDepth > 0 || c == '$') continue;  // inside a variation, or a glyph
        if (end - start >= 3 && std::strncmp(line + start, "e.p", 3) == 0) continue;  // "exd6 e.p."
        if (c == '@') {
            t.droppingLine = true;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            // A move number, alone ("12.", "12...") or glued to its move ("12.Nf6").
            int digits = start;
            while (digits < end && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
            int dots = digits;
            while (dots < end && line[dots] == '.') ++dots;
            if (dots > digits) {
                at = dots;  // a glued move is read as the next word
                // "1." opens the moves of a game; "1..." is Black's first move after a comment.
                if (dots - start == 2 && line[start] == '1') {
                    copyToken(token, "1.", 2);
                    return 1;
                }
                continue;
            }
        }
        copyToken(token, line + start, end - start);
        return 1;
    }
}
