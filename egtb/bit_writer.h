// Writing a bit stream, most significant bit first, into a growing byte string.
#pragma once

#include <cstdint>
#include <vector>

class BitWriter {
   public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

    // The low n bits of value (n <= 32).
    void put(uint32_t value, int n) {
        if (n == 0) return;
        pending_ = pending_ << n | (value & (n == 32 ? 0xFFFFFFFFu : (1u << n) - 1));
        count_ += n;
        while (count_ >= 8) {
            count_ -= 8;
            out_.push_back(static_cast<uint8_t>(pending_ >> count_));
        }
    }
    // Pads with zero bits to the next byte boundary.
    void alignToByte() {
        if (count_ != 0) put(0, 8 - count_);
    }

   private:
    std::vector<uint8_t>& out_;
    uint64_t pending_ = 0;  // its low count_ bits are not written yet
    int count_ = 0;         // fewer than 8 between calls
};
