#pragma once
// The process-wide pseudo-random generator of the game. Its values are 31-bit (0 .. 2^31 - 1). The seed
// normally comes from /dev/urandom, else from the clock; a host can fix the seed (setFixedSeed) so that
// a headless run is reproducible: every later reseed then derives its seed from the fixed one.
#include <cstdint>

namespace engine {

class Random {
  public:
    /// Largest value rand() returns: 2^31 - 1.
    static constexpr int32_t RAND_MAX_VALUE = 0x7fffffff;

    /// Seeds the generator with exactly `seed`.
    static void seed(uint64_t seed);
    /// Seeds from the system: 8 bytes of /dev/urandom, or the clock's seconds when that cannot be read
    /// (with a fixed seed: the next seed derived from it). Returns the seed used.
    static uint64_t seedFromSystem();
    /// Seeds from the clock's current time in seconds (with a fixed seed: the next derived seed).
    /// Returns the seed used.
    static uint64_t seedFromTime();
    /// Fixes the seed source and seeds the generator with `seed` now.
    static void setFixedSeed(uint64_t seed);
    /// Returns to the system seed source.
    static void clearFixedSeed();
    static bool hasFixedSeed();

    /// Next 31-bit value, 0 .. RAND_MAX_VALUE (like the C library's rand()).
    static int32_t rand();
    /// Uniform integer in [lo, hi] (both included); lo when hi < lo.
    static int32_t nextInt(int32_t lo, int32_t hi);
    /// Uniform float in [0, 1).
    static float nextFloat01();
};

}  // namespace engine
