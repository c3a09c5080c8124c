// Counts every C++ heap allocation of the program, so that a steady frame can be shown to make
// none. It defines the program's global operator new and delete, so exactly one source file of
// a program includes it; other files of the same program declare test::AllocationCount().
#pragma once
#include <atomic>
#include <cstdlib>
#include <new>

namespace test {
namespace {
std::atomic<long> g_allocation_count{0};
std::atomic<std::size_t> g_largest_allocation{0};
}

long AllocationCount() { return g_allocation_count.load(); }
// The largest single allocation since the last reset, so that a reader can be shown to give
// a file no more memory than its bytes back.
std::size_t LargestAllocation() { return g_largest_allocation.load(); }
void ResetLargestAllocation() { g_largest_allocation = 0; }
}  // namespace test

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    ++test::g_allocation_count;
    for (std::size_t seen = test::g_largest_allocation.load();
         size > seen && !test::g_largest_allocation.compare_exchange_weak(seen, size);) {
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
