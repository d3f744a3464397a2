#pragma once
// Memory for small objects that are made and dropped again and again while a game runs (actions, the
// lists inside them, rule states): a freed block waits on the free list of its size class for the next
// object of that class instead of going back to the heap, so that making one in a frame, once one of its
// size has been made before, asks the heap for nothing. Blocks are kept for the life of the process;
// what they hold at most is what was alive at once. Thread-safe. In sanitizer builds every block goes
// straight to the heap and back, so that a use after free is still caught.
#include <cstddef>
#include <new>

namespace engine {

class SmallObjectPool {
  public:
    /// Blocks up to this many bytes are pooled; larger ones come from the heap.
    static constexpr size_t MAX_BYTES = 512;
    /// Sizes are rounded up to a multiple of this (and blocks are aligned to it).
    static constexpr size_t GRANULE = 16;

    /// A block of at least `bytes` bytes aligned for any ordinary type; throws std::bad_alloc like
    /// operator new when the heap is exhausted.
    static void* allocate(size_t bytes);
    /// Gives back a block from allocate() made with the same `bytes`.
    static void deallocate(void* block, size_t bytes) noexcept;
    /// Whether blocks are pooled at all in this build (not in sanitizer builds).
    static bool pooling();
    /// Blocks waiting on the free lists now (tests, diagnostics).
    static size_t freeBlocks();
};

/// An allocator for standard containers whose storage should come from the pool (a short list of
/// actions); sizes beyond the pool's largest class come from the heap as usual.
template <typename T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <typename U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(SmallObjectPool::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { SmallObjectPool::deallocate(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
    template <typename U>
    bool operator!=(const PoolAllocator<U>&) const noexcept {
        return false;
    }
};

/// Base of classes whose objects come from the pool: `class Action : public Ref, public Pooled`.
/// Deleting through a base pointer needs a virtual destructor (so that the size given back is the
/// object's own).
struct Pooled {
    static void* operator new(size_t bytes) { return SmallObjectPool::allocate(bytes); }
    static void operator delete(void* block, size_t bytes) noexcept {
        SmallObjectPool::deallocate(block, bytes);
    }
};

}  // namespace engine
