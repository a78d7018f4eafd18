#include "platform/large_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr size_t LargePage = size_t(2) << 20;

// Blocks of a large page or more are mapped at a large-page boundary, so that every whole
// large page of them can be one.
size_t mappedSize(size_t bytes) { return bytes >= LargePage ? bytes + LargePage : bytes; }

}  // namespace

void* allocateLargeBlock(size_t bytes) {
    if (bytes == 0) return nullptr;
    const size_t mapped = mappedSize(bytes);
    if (mapped < bytes) return nullptr;  // wrapped around
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    if (mapped == bytes) return p;
    // Give back the head before the boundary and the tail after the block.
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (start + LargePage - 1) & ~uintptr_t(LargePage - 1);
    if (aligned > start) munmap(p, aligned - start);
    const uintptr_t end = aligned + bytes, mappedEnd = start + mapped;
    if (mappedEnd > end) munmap(reinterpret_cast<void*>(end), mappedEnd - end);
    void* block = reinterpret_cast<void*>(aligned);
    // Only a hint: without large pages the block works the same, a little slower.
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

void releaseLargeBlock(void* block, size_t bytes) {
    if (block) munmap(block, bytes);
}
