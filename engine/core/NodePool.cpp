#include "core/NodePool.h"
#include <mutex>
#include <new>
#include <vector>

namespace client::node_pool {

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr std::size_t kMaxSize = 64;

std::size_t Rounded(std::size_t size) { return (size + kAlign - 1) / kAlign * kAlign; }

// One pool per rounded node size; the blocks live as long as the process.
struct Pool {
    std::vector<void*> free;
    char* next = nullptr;
    char* end = nullptr;
};

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

// Never destroyed: a node may be freed by an object that outlives the statics, and the free
// lists are what keep a block that is full of freed nodes reachable until the process ends.
Pool& PoolFor(std::size_t rounded) {
    static Pool* const pools = new Pool[kMaxSize / kAlign];
    return pools[rounded / kAlign - 1];
}

}  // namespace

void* Allocate(std::size_t size) {
    const std::size_t rounded = Rounded(size);
    if (rounded > kMaxSize)
        return ::operator new(size);
    std::lock_guard<std::mutex> guard(Lock());
    Pool& pool = PoolFor(rounded);
    if (!pool.free.empty()) {
        void* block = pool.free.back();
        pool.free.pop_back();
        return block;
    }
    if (pool.next == nullptr || pool.end - pool.next < static_cast<std::ptrdiff_t>(rounded)) {
        pool.next = static_cast<char*>(::operator new(kBlockBytes));
        pool.end = pool.next + kBlockBytes;
    }
    void* block = pool.next;
    pool.next += rounded;
    return block;
}

void Free(void* block, std::size_t size) {
    if (!block)
        return;
    const std::size_t rounded = Rounded(size);
    if (rounded > kMaxSize) {
        ::operator delete(block);
        return;
    }
    std::lock_guard<std::mutex> guard(Lock());
    PoolFor(rounded).free.push_back(block);
}

}  // namespace client::node_pool
