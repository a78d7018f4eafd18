/*
 * Points descriptor 1 at a temporary file and puts it back before the text is read.
 */
#include "support/capture_output.h"

#include <unistd.h>

StdoutCapture::StdoutCapture() {
    // Text buffered earlier must go to the old output, not into the capture.
    std::fflush(stdout);
    file_ = std::tmpfile();
    saved_ = dup(1);
    dup2(fileno(file_), 1);
}

std::string StdoutCapture::text() {
    restore();
    std::string out;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) out += char(c);
    return out;
}

void StdoutCapture::restore() {
    // The destructor comes here again after text().
    if (saved_ < 0) return;
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    saved_ = -1;
}
