// Decoding of a canonical prefix code: the next FirstBits bits index a table that gives the
// symbol of every code up to that length; longer codes continue in a binary tree, one bit per
// step.
#pragma once

#include <cstdint>

#include "egtb/bit_reader.h"
#include "egtb/canonical_code.h"

template <int FirstBits, int Symbols>
class PrefixDecoder {
   public:
    static constexpr int NoSymbol = -1;

    // False when the lengths describe no usable code (see CodeShape); an empty code builds but
    // decodes nothing.
    bool build(const uint8_t* lengths) {
        const CodeShape shape = codeShape(lengths, Symbols);
        if (shape == CodeShape::Broken) return false;
        for (uint32_t& e : table_) e = Invalid;
        nodeCount_ = 0;
        if (shape == CodeShape::Empty) return true;
        if (shape == CodeShape::Single) {
            for (int s = 0; s < Symbols; ++s)
                if (lengths[s] != 0)
                    for (uint32_t& e : table_) e = static_cast<uint32_t>(s);  // length 0: no bit read
            return true;
        }
        uint32_t codes[Symbols];
        assignCanonicalCodes(lengths, Symbols, codes);
        for (int s = 0; s < Symbols; ++s) {
            const int length = lengths[s];
            if (length == 0) continue;
            const uint32_t code = codes[s];
            if (length <= FirstBits) {
                const uint32_t first = code << (FirstBits - length);
                const uint32_t entry = static_cast<uint32_t>(s) | static_cast<uint32_t>(length) << 16;
                for (uint32_t j = 0; j < (1u << (FirstBits - length)); ++j) table_[first + j] = entry;
                continue;
            }
            uint32_t& head = table_[code >> (length - FirstBits)];
            if (head == Invalid) {
                if (!newNode(head)) return false;
                head |= NodeFlag;
            }
            int32_t node = static_cast<int32_t>(head & 0xFFFF);
            for (int bit = length - FirstBits - 1; bit > 0; --bit) {
                int32_t& child = children_[node][(code >> bit) & 1];
                if (child == NoChild) {
                    uint32_t fresh;
                    if (!newNode(fresh)) return false;
                    child = static_cast<int32_t>(fresh);
                } else if (child & LeafFlag) {
                    return false;
                }
                node = child;
            }
            children_[node][code & 1] = s | LeafFlag;
        }
        return true;
    }

    // The next symbol, or NoSymbol where no code matches.
    int decode(BitReader& in) const {
        if (in.available() < 32) in.refill();
        const uint32_t entry = table_[in.peek(FirstBits)];
        if (entry < NodeFlag) {
            in.skip(static_cast<int>(entry >> 16));
            return static_cast<int>(entry & 0xFFFF);
        }
        if (entry == Invalid) return NoSymbol;
        in.skip(FirstBits);
        int32_t node = static_cast<int32_t>(entry & 0xFFFF);
        for (;;) {
            const int32_t child = children_[node][in.take(1)];
            if (child == NoChild) return NoSymbol;
            if (child & LeafFlag) return child & 0xFFFF;
            node = child;
        }
    }

   private:
    static constexpr uint32_t Invalid = 0xFFFFFFFFu;
    static constexpr uint32_t NodeFlag = 0x80000000u;
    static constexpr int32_t LeafFlag = 0x40000000;
    static constexpr int32_t NoChild = -1;

    bool newNode(uint32_t& index) {
        if (nodeCount_ == Symbols) return false;  // a prefix code of n symbols needs fewer
        children_[nodeCount_][0] = children_[nodeCount_][1] = NoChild;
        index = static_cast<uint32_t>(nodeCount_++);
        return true;
    }

    uint32_t table_[1 << FirstBits];
    int32_t children_[Symbols][2];
    int nodeCount_ = 0;
};
