// Nodes of the entities' traversal lists come from one pool of large blocks, handed out front
// to back, so that a list built by attaching children one after another lies in order in
// memory: the walks along it every frame then read memory in order instead of chasing a
// pointer to a new place at each step.
#pragma once
#include <cstddef>
#include <memory>

namespace client {

namespace node_pool {
// Blocks of `size` bytes aligned for any node; thread-safe (entities can be made off the main
// thread). Freed blocks are reused first.
void* Allocate(std::size_t size);
void Free(void* block, std::size_t size);
}  // namespace node_pool

// A std::list allocator that takes single nodes from the pool; anything else from the heap.
template <class T>
struct NodePoolAllocator {
    using value_type = T;
    NodePoolAllocator() = default;
    template <class U>
    NodePoolAllocator(const NodePoolAllocator<U>&) {}

    T* allocate(std::size_t n) {
        if (n == 1)
            return static_cast<T*>(node_pool::Allocate(sizeof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) {
        if (n == 1)
            node_pool::Free(p, sizeof(T));
        else
            std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const NodePoolAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const NodePoolAllocator<U>&) const { return false; }
};

}  // namespace client
