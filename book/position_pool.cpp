#include "book/position_pool.h"

#include <cstdlib>

namespace {

int bucketOf(HashKey key) { return int(key >> 48); }

}  // namespace

PositionPool::~PositionPool() {
    std::free(nodes_);
    std::free(heads_);
}

// calloc leaves the untouched part of the pool unmapped.
bool PositionPool::allocate(int capacity) {
    capacity_ = capacity > 0 ? uint32_t(capacity) : 0;
    nodes_ = static_cast<Node*>(std::calloc(capacity_ ? capacity_ : 1, sizeof(Node)));
    heads_ = static_cast<uint32_t*>(std::calloc(PositionPoolBuckets, sizeof(uint32_t)));
    return nodes_ && heads_;
}

bool PositionPool::add(const Passage& passage) {
    const HashKey key = passage.key;
    // Each bucket chain is kept in ascending key order, so the buckets walked in order give
    // the keys sorted.
    uint32_t* link = &heads_[bucketOf(key)];
    Node* node = nullptr;
    while (*link) {
        Node& n = nodes_[*link - 1];
        const HashKey k = bookRecordKey(n.record);
        if (k == key) {
            node = &n;
            break;
        }
        if (k > key) break;
        link = &n.next;
    }
    if (!node) {
        if (used_ == capacity_) return false;
        node = &nodes_[used_++];
        node->record.keyLow = uint32_t(key);
        node->record.keyHigh = uint32_t(key >> 32);
        node->next = *link;
        *link = used_;
    }
    BookRecord& r = node->record;
    ++r.games;
    if (passage.moverWon) ++r.wins;
    if (passage.moverLost) ++r.losses;
    if (passage.moverRating) r.moverRatingSum += float(passage.moverRating), ++r.moverRatedGames;
    if (passage.opponentRating) r.opponentRatingSum += float(passage.opponentRating), ++r.opponentRatedGames;
    return true;
}

bool PositionPool::drain(BookRecordSink& sink) const {
    for (int b = 0; b < PositionPoolBuckets; ++b)
        for (uint32_t i = heads_[b]; i; i = nodes_[i - 1].next)
            if (!sink.put(nodes_[i - 1].record)) return false;
    return true;
}
