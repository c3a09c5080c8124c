// The pool controllers are made from: blocks of a size class lie in order and together, keep
// to themselves, and go back lowest first; slabs come and go with what is in use. Each test
// takes a size class of its own, since the classes live as long as the program.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>
#include "foundation/blockpool.h"

namespace {

using shared::AllocateBlock;
using shared::FreeBlock;
using shared::GetBlockPoolFigures;
using shared::kBlockAlignment;

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// A slab's worth and more of blocks of size, in the order made.
std::vector<void*> Make(std::size_t size, std::size_t count) {
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < count; ++i)
        blocks.push_back(AllocateBlock(size));
    return blocks;
}

void FreeAll(const std::vector<void*>& blocks, std::size_t size) {
    for (void* p : blocks)
        FreeBlock(p, size);
}

TEST(BlockPool, BlocksAreAlignedAndKeepToThemselves) {
    // Sizes inside a class, at its edge and past the largest class.
    const std::size_t sizes[] = {1, 64, 65, 200, 320, 1000, 1024, 1025, 5000};
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    for (int round = 0; round < 30; ++round)
        for (std::size_t size : sizes) {
            auto* p = static_cast<unsigned char*>(AllocateBlock(size));
            ASSERT_EQ(Address(p) % kBlockAlignment, 0u) << "size " << size;
            std::memset(p, static_cast<int>(blocks.size() & 0xFF), size);
            blocks.emplace_back(p, size);
        }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto [p, size] = blocks[i];
        const unsigned char fill = static_cast<unsigned char>(i & 0xFF);
        ASSERT_TRUE(std::all_of(p, p + size, [&](unsigned char c) { return c == fill; }))
            << "block " << i << " of size " << size << " was written by another";
    }
    for (const auto& [p, size] : blocks)
        FreeBlock(p, size);
}

TEST(BlockPool, BlocksMadeTogetherLieTogetherInOrder) {
    const std::size_t size = 384;  // six lines
    const std::vector<void*> blocks = Make(size, 100);
    int adjacent = 0;
    for (std::size_t i = 1; i < blocks.size(); ++i)
        adjacent += Address(blocks[i]) == Address(blocks[i - 1]) + size;
    // A slab of 64 KiB holds 170 of them, so each follows the one made before it.
    EXPECT_EQ(adjacent, 99);
    FreeAll(blocks, size);
}

TEST(BlockPool, FreedBlocksComeBackLowestFirst) {
    const std::size_t size = 448;
    std::vector<void*> blocks = Make(size, 20);
    void* low = blocks[5];
    void* high = blocks[15];
    FreeBlock(high, size);
    FreeBlock(low, size);
    EXPECT_EQ(AllocateBlock(size), low) << "the lowest free block first, not the last freed";
    EXPECT_EQ(AllocateBlock(size), high);
    EXPECT_EQ(Address(AllocateBlock(size)), Address(blocks.back()) + size) << "then past the last";
    blocks.push_back(reinterpret_cast<void*>(Address(blocks.back()) + size));
    FreeAll(blocks, size);
}

TEST(BlockPool, SlabsFollowWhatIsInUse) {
    const std::size_t size = 576;  // 113 to a slab
    ASSERT_EQ(GetBlockPoolFigures(size).blocks, 0u);
    std::vector<void*> blocks = Make(size, 1000);
    const shared::BlockPoolFigures full = GetBlockPoolFigures(size);
    EXPECT_EQ(full.blocks, 1000u);
    EXPECT_EQ(full.slabs, 9u);
    // Freed in the order made: each slab empties in turn, and one empty slab is kept.
    FreeAll(blocks, size);
    EXPECT_EQ(GetBlockPoolFigures(size).blocks, 0u);
    EXPECT_EQ(GetBlockPoolFigures(size).slabs, 1u);
    // A block made and freed over and over takes no new slab.
    for (int i = 0; i < 1000; ++i)
        FreeBlock(AllocateBlock(size), size);
    EXPECT_EQ(GetBlockPoolFigures(size).slabs, 1u);
    // Blocks above the largest class are none of the pool's.
    void* large = AllocateBlock(shared::kLargestBlock + 1);
    EXPECT_EQ(GetBlockPoolFigures(shared::kLargestBlock + 1).blocks, 0u);
    FreeBlock(large, shared::kLargestBlock + 1);
}

TEST(BlockPool, ThreadsShareAClass) {
    const std::size_t size = 640;
    const int kThreads = 4, kEach = 2000;
    std::vector<std::vector<void*>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                auto* p = static_cast<unsigned char*>(AllocateBlock(size));
                std::memset(p, t, size);
                if (i % 2)
                    FreeBlock(p, size);
                else
                    kept[t].push_back(p);
            }
        });
    for (std::thread& t : threads)
        t.join();
    std::vector<void*> all;
    for (int t = 0; t < kThreads; ++t) {
        for (void* p : kept[t]) {
            const auto* c = static_cast<const unsigned char*>(p);
            EXPECT_TRUE(std::all_of(c, c + size, [&](unsigned char v) { return v == t; }));
        }
        all.insert(all.end(), kept[t].begin(), kept[t].end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a block given to two threads";
    EXPECT_EQ(GetBlockPoolFigures(size).blocks, all.size());
    FreeAll(all, size);
}

}  // namespace
