// The two files of a book written from records given in ascending key order: each key entry to
// the key file, each record to the statistics file, in blocks.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "book/position_pool.h"

class BookWriter : public BookRecordSink {
   public:
    BookWriter(std::string keyPath, std::string statisticsPath);
    BookWriter(const BookWriter&) = delete;
    BookWriter& operator=(const BookWriter&) = delete;
    ~BookWriter() override;
    // Creates both files; false, with a message naming the file, when one cannot be made.
    bool open();
    bool put(const BookRecord& record) override;
    // Writes what is left and closes both files; false, with a message, when a write failed.
    bool finish();
    int written() const { return written_; }

   private:
    bool flush();

    std::string keyPath_, statisticsPath_;
    std::FILE* keys_ = nullptr;
    std::FILE* statistics_ = nullptr;
    std::vector<unsigned char> keyBlock_, recordBlock_;
    int inBlock_ = 0;
    int written_ = 0;
    bool ok_ = true;
};
