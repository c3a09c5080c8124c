#include "foundation/blockpool.h"
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

// Under the address sanitizer a free block is marked unreadable, so that a use after free is
// still caught though the memory stays in the pool.
#if defined(__SANITIZE_ADDRESS__)
#define LM_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LM_POOL_ASAN 1
#endif
#endif
#ifdef LM_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define LM_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define LM_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define LM_POOL_POISON(p, n) ((void)(p), (void)(n))
#define LM_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace shared {

namespace {

constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kClasses = kLargestBlock / kBlockAlignment;
constexpr std::size_t kWords = kSlabBytes / kBlockAlignment / 64;

struct Slab {
    char* base = nullptr;
    std::size_t free = 0;          // blocks free
    std::uint64_t bits[kWords]{};  // a set bit is a free block
};

// One size class: its slabs in address order, and below first_free none with a free block.
class SizeClass {
public:
    void SetBlock(std::size_t bytes) {
        block = bytes;
        per_slab = kSlabBytes / bytes;
    }

    void* Allocate() {
        std::lock_guard<std::mutex> lock(mutex);
        while (first_free < slabs.size() && slabs[first_free].free == 0)
            ++first_free;
        if (first_free == slabs.size())
            first_free = AddSlab();
        Slab& slab = slabs[first_free];
        std::size_t word = 0;
        while (slab.bits[word] == 0)
            ++word;
        const std::size_t index = word * 64 + static_cast<std::size_t>(__builtin_ctzll(slab.bits[word]));
        slab.bits[word] &= slab.bits[word] - 1;
        --slab.free;
        ++in_use;
        char* p = slab.base + index * block;
        LM_POOL_UNPOISON(p, block);
        return p;
    }

    void Free(void* p) {
        std::lock_guard<std::mutex> lock(mutex);
        char* c = static_cast<char*>(p);
        // The slab with the greatest base at or below the block.
        auto it = std::upper_bound(slabs.begin(), slabs.end(), c, [](const char* at, const Slab& s) { return at < s.base; });
        --it;
        const std::size_t index = static_cast<std::size_t>(c - it->base) / block;
        it->bits[index / 64] |= std::uint64_t(1) << (index % 64);
        ++it->free;
        --in_use;
        LM_POOL_POISON(c, block);
        const std::size_t at = static_cast<std::size_t>(it - slabs.begin());
        first_free = std::min(first_free, at);
        if (it->free == per_slab)
            KeepOneEmpty(at);
    }

    BlockPoolFigures Figures() {
        std::lock_guard<std::mutex> lock(mutex);
        BlockPoolFigures f;
        f.blocks = in_use;
        f.slabs = slabs.size();
        return f;
    }

private:
    // A new slab, every block free, put in its place by address; answers its index.
    std::size_t AddSlab() {
        Slab slab;
        slab.base = static_cast<char*>(std::aligned_alloc(kBlockAlignment, kSlabBytes));
        if (!slab.base)
            throw std::bad_alloc();
        slab.free = per_slab;
        for (std::size_t i = 0; i < per_slab; ++i)
            slab.bits[i / 64] |= std::uint64_t(1) << (i % 64);
        LM_POOL_POISON(slab.base, kSlabBytes);
        auto it = std::lower_bound(slabs.begin(), slabs.end(), slab.base,
                                   [](const Slab& s, const char* at) { return s.base < at; });
        it = slabs.insert(it, slab);  // the insert may move the slabs: begin() only after it
        return static_cast<std::size_t>(it - slabs.begin());
    }

    // The slab at index empty has just emptied: of it and another empty one, the one higher
    // in memory goes back to the heap, so the blocks in use stay low and together.
    void KeepOneEmpty(std::size_t empty) {
        for (std::size_t i = 0; i < slabs.size(); ++i) {
            if (i == empty || slabs[i].free != per_slab)
                continue;
            const std::size_t gone = std::max(i, empty);
            LM_POOL_UNPOISON(slabs[gone].base, kSlabBytes);
            std::free(slabs[gone].base);
            slabs.erase(slabs.begin() + static_cast<std::ptrdiff_t>(gone));
            if (first_free > gone)
                --first_free;
            return;
        }
    }

    std::mutex mutex;
    std::size_t block = 0;
    std::size_t per_slab = 0;
    std::size_t in_use = 0;
    std::size_t first_free = 0;
    std::vector<Slab> slabs;
};

// Never destroyed: blocks may be freed while the program's statics are going.
SizeClass& ClassOf(std::size_t size) {
    static SizeClass* const classes = [] {
        auto* c = new SizeClass[kClasses];
        for (std::size_t i = 0; i < kClasses; ++i)
            c[i].SetBlock((i + 1) * kBlockAlignment);
        return c;
    }();
    const std::size_t lines = (std::max<std::size_t>(size, 1) + kBlockAlignment - 1) / kBlockAlignment;
    return classes[lines - 1];
}

}  // namespace

void* AllocateBlock(std::size_t size) {
    if (size > kLargestBlock)
        return ::operator new(size, std::align_val_t(kBlockAlignment));
    return ClassOf(size).Allocate();
}

void FreeBlock(void* block, std::size_t size) noexcept {
    if (!block)
        return;
    if (size > kLargestBlock)
        return ::operator delete(block, std::align_val_t(kBlockAlignment));
    ClassOf(size).Free(block);
}

BlockPoolFigures GetBlockPoolFigures(std::size_t size) {
    if (size > kLargestBlock)
        return {};
    return ClassOf(size).Figures();
}

}  // namespace shared
