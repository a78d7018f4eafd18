// Reading a byte string as a bit stream, most significant bit first. Past the end the stream
// reads zeros and remembers that it ran over, so a malformed stream can never read outside
// its bytes; the caller checks `overran()` once it is done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class BitReader {
   public:
    BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // Makes at least 56 bits available.
    void refill() {
        // Eight bytes at once where the data has them, taking only the whole bytes that fit.
        if (next_ + 8 <= size_) {
            uint64_t word;
            std::memcpy(&word, data_ + next_, 8);
            bits_ |= __builtin_bswap64(word) >> count_;
            const int bytes = (63 - count_) >> 3;
            next_ += bytes;
            count_ += bytes * 8;
            return;
        }
        // Near the end byte by byte, zeros past it.
        while (count_ <= 56) {
            const uint64_t byte = next_ < size_ ? data_[next_] : 0;
            ++next_;
            bits_ |= byte << (56 - count_);
            count_ += 8;
        }
    }
    // The next n bits (n <= 32) without taking them; needs n available bits.
    uint32_t peek(int n) const { return n == 0 ? 0 : static_cast<uint32_t>(bits_ >> (64 - n)); }
    void skip(int n) {
        bits_ = n == 64 ? 0 : bits_ << n;
        count_ -= n;
    }
    uint32_t take(int n) {
        if (count_ < n) refill();
        const uint32_t value = peek(n);
        skip(n);
        return value;
    }
    int available() const { return count_; }
    // Skips to the next byte boundary of the stream.
    void alignToByte() { take(static_cast<int>(consumedBits() % 8 == 0 ? 0 : 8 - consumedBits() % 8)); }
    uint64_t consumedBits() const { return uint64_t{next_} * 8 - static_cast<uint64_t>(count_); }
    bool overran() const { return consumedBits() > uint64_t{size_} * 8; }

   private:
    const uint8_t* data_;
    size_t size_;
    size_t next_ = 0;    // next byte to load
    uint64_t bits_ = 0;  // left-aligned
    int count_ = 0;      // bits available in bits_
};
