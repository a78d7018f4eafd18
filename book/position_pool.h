// The positions met while reading a collection, each with what the games through it add up to,
// handed out in ascending key order for the writing of the book. The pool takes no more than
// the memory it is given: when its table is full, the table goes to disk as a sorted run (a
// temporary file beside the book) and starts again empty; at the end the runs are merged, the
// counts of a position met in several runs added up, into what one table would have held.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/book_record.h"
#include "book/pgn_replay.h"
#include "platform/temporary_file.h"

// Whatever takes the positions in ascending key order. False stops the walk.
class BookRecordSink {
   public:
    virtual ~BookRecordSink() = default;
    virtual bool put(const BookRecord& record) = 0;
};

class PositionPool : public ReplaySink {
   public:
    // What one position has gathered. The rating sums are kept exact and become the record's
    // floats only when written, so that sums added up from several runs come out the same as
    // sums gathered in one table.
    struct Count {
        HashKey key;
        uint64_t moverRatingSum, opponentRatingSum;
        uint32_t games, wins, losses, moverRatedGames, opponentRatedGames;
        uint32_t next;  // in the table: index + 1 of the next node of the bucket, 0 at its end
    };
    static_assert(sizeof(Count) == 48, "48-byte nodes");

    PositionPool() = default;
    PositionPool(const PositionPool&) = delete;
    PositionPool& operator=(const PositionPool&) = delete;
    ~PositionPool() override;

    // A table of at most memoryBytes; runs are named after runNearPath. mergeFanIn: the runs
    // merged at once (more are merged in several passes). False when no memory can be had.
    bool start(int64_t memoryBytes, const std::string& runNearPath, int mergeFanIn);
    // Counts one game's passage. False, with a message, when a run could not be written.
    bool add(const Passage& passage);
    // The passages of a game, one by one; false as add.
    bool addGame(const Passage* passages, int count) override;
    // Entries made: the distinct positions as long as no run was written, and beyond that the
    // positions of each run, a position met in several runs counted in each.
    int64_t positions() const override { return entries_; }
    // Every position in ascending key order, then the table and the runs are released. False,
    // with a message, when a run could not be read or written, or the sink stopped the walk.
    bool drain(BookRecordSink& sink);
    // Runs written because the table was full.
    int spills() const { return spills_; }

   private:
    Count* find(HashKey key);
    bool spill();
    bool merge(std::vector<std::unique_ptr<TemporaryFile>>& inputs, BookRecordSink* sink,
               TemporaryFile* output);
    void release();

    Count* nodes_ = nullptr;
    uint32_t* heads_ = nullptr;
    int bucketBits_ = 0;
    uint32_t capacity_ = 0;
    uint32_t used_ = 0;
    int64_t entries_ = 0;
    int64_t memoryBytes_ = 0;
    int mergeFanIn_ = 2;
    int spills_ = 0;
    std::string runNearPath_;
    std::vector<std::unique_ptr<TemporaryFile>> runs_;
};
