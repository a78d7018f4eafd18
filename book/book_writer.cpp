/*
 * Encodes keys and records side by side into two memory blocks and writes both out when they are
 * full, so entry n of the key file and record n of the statistics file belong together. open()
 * must succeed before put(), since it sizes the blocks, and finish() writes the partly filled last
 * block before installing.
 */
#include "book/book_writer.h"

#include <cstdio>

namespace {

constexpr int WriteBlockRecords = 32768;        // entries per write: 256 KiB of keys, 1.25 MiB of records
constexpr int StatisticsFile = 0, KeyFile = 1;  // the order they are put in place

}  // namespace

BookWriter::BookWriter(const std::string& keyPath, const std::string& statisticsPath)
    : files_({statisticsPath, keyPath}) {}

bool BookWriter::open() {
    if (!files_.create(StatisticsFile) || !files_.create(KeyFile)) return false;
    keyBlock_.resize(size_t(WriteBlockRecords) * BookKeyBytes);
    recordBlock_.resize(size_t(WriteBlockRecords) * BookRecordBytes);
    return true;
}

bool BookWriter::flush() {
    const size_t n = size_t(inBlock_);
    // Reset first, so that the next put() starts again at the front of both blocks.
    inBlock_ = 0;
    if (std::fwrite(keyBlock_.data(), BookKeyBytes, n, files_.stream(KeyFile)) != n)
        return files_.writeFailed(KeyFile);
    if (std::fwrite(recordBlock_.data(), BookRecordBytes, n, files_.stream(StatisticsFile)) != n)
        return files_.writeFailed(StatisticsFile);
    return true;
}

bool BookWriter::put(const BookRecord& record) {
    if (files_.failed()) return false;
    encodeBookKey(bookRecordKey(record), &keyBlock_[size_t(inBlock_) * BookKeyBytes]);
    encodeBookRecord(record, &recordBlock_[size_t(inBlock_) * BookRecordBytes]);
    ++written_;
    if (++inBlock_ == WriteBlockRecords) return flush();
    return true;
}

bool BookWriter::finish() { return !files_.failed() && flush() && files_.install(); }
