#pragma once
// Counts every heap allocation of the program while counting is on: malloc, calloc, realloc and the
// aligned allocations, which this object defines over glibc's own, so that C libraries (SDL, its image
// and font libraries, libc) are counted as well as operator new (which goes through malloc). Link the
// object library flickcountingmalloc into the program. Under the sanitizers, which bring their own
// allocator, nothing is counted and available() is false.
#include <atomic>

namespace countingmalloc {

/// Whether allocations are counted in this build.
bool available();
/// While true, every allocation adds one to `allocations`.
extern std::atomic<bool> counting;
extern std::atomic<long> allocations;

}  // namespace countingmalloc
