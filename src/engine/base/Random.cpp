/*
 * Draws all values from one shared 64-bit Mersenne Twister and decides where its seeds come from.
 * While a fixed seed is set, both reseeding methods take derived seeds instead of system or clock
 * values.
 */
#include "engine/base/Random.h"

#include <cstdio>
#include <random>

#include "engine/base/Clock.h"

namespace engine {

namespace {
std::mt19937_64& generator() {
    // Built on first use, so a draw before any seeding starts from this constant.
    static std::mt19937_64 g(0x5eedULL);
    return g;
}
bool fixedSeedSet = false;
uint64_t fixedSeedValue = 0;
uint64_t reseedCount = 0;

uint64_t nextFixedSeed() {
    // Each reseed after a fixed seed gets its own, reproducible seed.
    ++reseedCount;
    // The multiplier is odd, so the products, and with them the seeds, differ until the 64-bit
    // counter wraps.
    return fixedSeedValue ^ (reseedCount * 0x9E3779B97F4A7C15ULL);
}
}  // namespace

void Random::seed(uint64_t seed) {
    generator().seed(seed);
}

uint64_t Random::seedFromSystem() {
    uint64_t value = 0;
    if (fixedSeedSet) {
        value = nextFixedSeed();
    } else if (FILE* f = std::fopen("/dev/urandom", "rb")) {
        if (std::fread(&value, sizeof value, 1, f) != 1) value = uint64_t(Clock::nowMillis() / 1000);
        std::fclose(f);
    } else {
        value = uint64_t(Clock::nowMillis() / 1000);
    }
    seed(value);
    return value;
}

uint64_t Random::seedFromTime() {
    uint64_t value = fixedSeedSet ? nextFixedSeed() : uint64_t(Clock::nowMillis() / 1000);
    seed(value);
    return value;
}

void Random::setFixedSeed(uint64_t value) {
    fixedSeedSet = true;
    fixedSeedValue = value;
    // Restarting the count makes the same fixed seed replay the same series of reseeds.
    reseedCount = 0;
    seed(value);
}

void Random::clearFixedSeed() {
    fixedSeedSet = false;
}

bool Random::hasFixedSeed() {
    return fixedSeedSet;
}

int32_t Random::rand() {
    // Dropping 33 of 64 bits leaves 31, so the result is never negative.
    return int32_t(generator()() >> 33);
}

int32_t Random::nextInt(int32_t lo, int32_t hi) {
    if (hi <= lo) return lo;
    // Widened to 64 bits because the full int32_t range has 2^32 values. For -2 to 3 the span is
    // 6, and remainders 0 to 5 map back onto -2 to 3.
    uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
    return int32_t(int64_t(lo) + int64_t(generator()() % span));
}

float Random::nextFloat01() {
    // 24 random bits: every value is exactly representable and below 1.
    return float(generator()() >> 40) / float(1 << 24);
}

}  // namespace engine
