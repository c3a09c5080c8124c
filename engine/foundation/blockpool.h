// Blocks for objects that are made one at a time but walked by the thousand each frame (an
// owner's controllers). Each size class (a multiple of 64 bytes) carves its blocks from
// large slabs, aligned to cache lines, and hands out the lowest free address first: what is
// made together lies together, in the order made, and stays dense after others are freed, so
// a walk over them reads memory in order, line after line, instead of jumping across the heap.
// Sizes above kLargestBlock come from the ordinary heap. Safe to call from any thread.
#pragma once
#include <cstddef>

namespace shared {

constexpr std::size_t kBlockAlignment = 64;
constexpr std::size_t kLargestBlock = 1024;

// A block of at least size bytes, aligned to kBlockAlignment; throws std::bad_alloc when
// memory runs out. Free it with the same size.
void* AllocateBlock(std::size_t size);
void FreeBlock(void* block, std::size_t size) noexcept;

// What the size class of size holds now: blocks in use and slabs kept. A class keeps at most
// one empty slab, so that a block made and freed over and over takes no slab each time.
struct BlockPoolFigures {
    std::size_t blocks = 0;
    std::size_t slabs = 0;
};
BlockPoolFigures GetBlockPoolFigures(std::size_t size);

}  // namespace shared
