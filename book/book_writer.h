// The two files of a book written from records given in ascending key order: each key entry to
// the key file, each record to the statistics file, in blocks; they replace the old files only
// once both are complete (see ReplacedFiles).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "book/position_pool.h"
#include "book/replaced_files.h"

class BookWriter : public BookRecordSink {
   public:
    BookWriter(const std::string& keyPath, const std::string& statisticsPath);
    // Creates the temporary files; false, with a message naming the file, when one cannot be made.
    bool open();
    // False once a write has failed.
    bool put(const BookRecord& record) override;
    // Writes what is left and puts both files in place; false, with a message naming the file,
    // when anything failed.
    bool finish();
    int64_t written() const { return written_; }

   private:
    bool flush();

    ReplacedFiles files_;  // the statistics file, then the key file
    std::vector<unsigned char> keyBlock_, recordBlock_;
    int inBlock_ = 0;
    int64_t written_ = 0;
};
