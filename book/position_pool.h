// The positions met while reading a collection, each with what the games through it add up to,
// handed out in ascending key order for the writing of the book.
#pragma once

#include <cstdint>

#include "book/book_record.h"
#include "book/pgn_replay.h"

constexpr int PositionPoolNodes = 2097152;  // distinct positions one run can hold
constexpr int PositionPoolBuckets = 65536;

// Whatever takes the positions in ascending key order. False stops the walk.
class BookRecordSink {
   public:
    virtual ~BookRecordSink() = default;
    virtual bool put(const BookRecord& record) = 0;
};

class PositionPool {
   public:
    PositionPool() = default;
    PositionPool(const PositionPool&) = delete;
    PositionPool& operator=(const PositionPool&) = delete;
    ~PositionPool();
    // False when the memory cannot be had.
    bool allocate(int capacity);
    // Counts one game's passage; false when the position is new and the pool is full.
    bool add(const Passage& passage);
    int positions() const { return int(used_); }
    uint32_t capacity() const { return capacity_; }
    // Every position in ascending key order; false when the sink stopped the walk.
    bool drain(BookRecordSink& sink) const;

   private:
    // The ten words of a statistics record, then the bucket link.
    struct Node {
        BookRecord record;
        uint32_t next;  // index + 1 of the next node of the bucket, 0 at its end
    };
    static_assert(sizeof(Node) == 44, "44-byte nodes");

    Node* nodes_ = nullptr;
    uint32_t* heads_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t used_ = 0;
};
