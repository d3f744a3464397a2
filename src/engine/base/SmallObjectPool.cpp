#include "engine/base/SmallObjectPool.h"

#include <array>
#include <cstdlib>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FLICK_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FLICK_POOL_BYPASS 1
#endif
#endif

namespace engine {

namespace {

constexpr size_t CLASSES = SmallObjectPool::MAX_BYTES / SmallObjectPool::GRANULE;

struct FreeBlock {
    FreeBlock* next;
};

struct FreeLists {
    std::mutex mutex;
    std::array<FreeBlock*, CLASSES> heads{};
    size_t count = 0;
};

// Never destroyed: objects freed while the program exits (statics of other files) still find it.
FreeLists& lists() {
    static FreeLists* freeLists = new FreeLists();
    return *freeLists;
}

// The class of a block of `bytes` bytes (0 for 1..16 bytes, ...).
size_t classOf(size_t bytes) {
    return (bytes == 0 ? 0 : (bytes - 1) / SmallObjectPool::GRANULE);
}

}  // namespace

bool SmallObjectPool::pooling() {
#ifdef FLICK_POOL_BYPASS
    return false;
#else
    return true;
#endif
}

void* SmallObjectPool::allocate(size_t bytes) {
#ifndef FLICK_POOL_BYPASS
    if (bytes <= MAX_BYTES) {
        const size_t index = classOf(bytes);
        FreeLists& free = lists();
        {
            std::lock_guard<std::mutex> lock(free.mutex);
            if (FreeBlock* block = free.heads[index]) {
                free.heads[index] = block->next;
                --free.count;
                return block;
            }
        }
        // The whole class's size, so that the block serves any later object of its class.
        return ::operator new((index + 1) * GRANULE);
    }
#endif
    return ::operator new(bytes);
}

void SmallObjectPool::deallocate(void* block, size_t bytes) noexcept {
    if (!block) return;
#ifndef FLICK_POOL_BYPASS
    if (bytes <= MAX_BYTES) {
        FreeLists& free = lists();
        std::lock_guard<std::mutex> lock(free.mutex);
        FreeBlock* freed = static_cast<FreeBlock*>(block);
        freed->next = free.heads[classOf(bytes)];
        free.heads[classOf(bytes)] = freed;
        ++free.count;
        return;
    }
#endif
    (void)bytes;
    ::operator delete(block);
}

size_t SmallObjectPool::freeBlocks() {
    FreeLists& free = lists();
    std::lock_guard<std::mutex> lock(free.mutex);
    return free.count;
}

}  // namespace engine
