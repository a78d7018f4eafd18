#include "book/book_writer.h"

#include <utility>

namespace {

constexpr int WriteBlockRecords = 32768;

}  // namespace

BookWriter::BookWriter(std::string keyPath, std::string statisticsPath)
    : keyPath_(std::move(keyPath)), statisticsPath_(std::move(statisticsPath)) {}

BookWriter::~BookWriter() {
    if (keys_) std::fclose(keys_);
    if (statistics_) std::fclose(statistics_);
}

bool BookWriter::open() {
    statistics_ = std::fopen(statisticsPath_.c_str(), "wb+");
    keys_ = statistics_ ? std::fopen(keyPath_.c_str(), "wb+") : nullptr;
    if (!keys_) {
        std::printf("ERREUR : impossible de créer %s\n",
                    statistics_ ? keyPath_.c_str() : statisticsPath_.c_str());
        std::fflush(stdout);
        return false;
    }
    keyBlock_.resize(size_t(WriteBlockRecords) * BookKeyBytes);
    recordBlock_.resize(size_t(WriteBlockRecords) * BookRecordBytes);
    return true;
}

bool BookWriter::flush() {
    const size_t n = size_t(inBlock_);
    ok_ = ok_ && std::fwrite(keyBlock_.data(), BookKeyBytes, n, keys_) == n;
    ok_ = ok_ && std::fwrite(recordBlock_.data(), BookRecordBytes, n, statistics_) == n;
    inBlock_ = 0;
    return ok_;
}

bool BookWriter::put(const BookRecord& record) {
    encodeBookKey(bookRecordKey(record), &keyBlock_[size_t(inBlock_) * BookKeyBytes]);
    encodeBookRecord(record, &recordBlock_[size_t(inBlock_) * BookRecordBytes]);
    ++written_;
    if (++inBlock_ == WriteBlockRecords) return flush();
    return true;
}

bool BookWriter::finish() {
    flush();
    ok_ = (std::fclose(statistics_) == 0) && ok_;
    ok_ = (std::fclose(keys_) == 0) && ok_;
    keys_ = statistics_ = nullptr;
    if (!ok_) {
        std::printf("ERREUR : écriture incomplète de %s et %s\n", keyPath_.c_str(), statisticsPath_.c_str());
        std::fflush(stdout);
    }
    return ok_;
}
