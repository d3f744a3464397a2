/*
 * Each allocator entry point calls count() and then forwards to glibc's __libc_ function, which
 * does the real work. The flag and the counter are shared by all threads, and nothing here resets
 * the counter, so a measurement compares two readings or clears it first.
 */
#include "support/CountingMalloc.h"

#include <cerrno>
#include <cstddef>

namespace countingmalloc {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
bool available() {
    return false;
}
#else
bool available() {
    return true;
}
#endif

}  // namespace countingmalloc

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace {
void count() {
    // Relaxed order is enough for a bare tally: no increment is lost, but the flag orders no other
    // memory between threads.
    if (countingmalloc::counting.load(std::memory_order_relaxed))
        countingmalloc::allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) {
    count();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    count();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    // Counted once per call, even if the block stays in place or the request fails.
    count();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    count();
    void* p = __libc_memalign(alignment, size);
    // The error is the return value, and *out keeps its old content.
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) {
    __libc_free(p);
}
}
#endif
