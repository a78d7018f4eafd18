// Large zeroed blocks for the search tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/large_memory.h"

// Takes one block per size, checks it is zeroed, then fills it with 0xA5 before releasing it, so a
// later size given the same memory uncleared could fail.
TEST(LargeMemory, BlocksComeZeroedWritableAndLargeOnesAligned) {
    constexpr size_t LargePage = size_t(2) << 20;
    // Below a large page, exactly one, and an odd size over several.
    for (size_t bytes : {size_t(48), size_t(4096 * 3 + 5), LargePage, 3 * LargePage + 17}) {
        SCOPED_TRACE(bytes);
        auto* p = static_cast<unsigned char*>(allocateLargeBlock(bytes));
        ASSERT_NE(p, nullptr);
        if (bytes >= LargePage) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % LargePage, 0u);
        }
        // A stride just under 4096 samples every 4 KiB page; the last byte needs its own check.
        for (size_t i = 0; i < bytes; i += 4093) ASSERT_EQ(p[i], 0) << i;
        EXPECT_EQ(p[bytes - 1], 0);
        std::memset(p, 0xA5, bytes);
        EXPECT_EQ(p[bytes - 1], 0xA5);
        releaseLargeBlock(p, bytes);
    }
}

TEST(LargeMemory, ImpossibleSizesGiveNothing) {
    EXPECT_EQ(allocateLargeBlock(0), nullptr);
    EXPECT_EQ(allocateLargeBlock(SIZE_MAX), nullptr);
    // Rounded up to a multiple of 2 MiB, this size would wrap to 0.
    EXPECT_EQ(allocateLargeBlock(SIZE_MAX - (size_t(1) << 20)), nullptr);
    releaseLargeBlock(nullptr, 0);  // harmless
}
