// Standard output collected into a string, at the file descriptor level so that everything
// the engine writes is caught.
#pragma once

#include <cstdio>
#include <string>

// Collects what is written on file descriptor 1 between construction and text().
class StdoutCapture {
   public:
    StdoutCapture();
    ~StdoutCapture() { restore(); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    std::string text();

   private:
    void restore();
    std::FILE* file_;
    int saved_ = -1;
};
