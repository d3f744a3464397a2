// The seedable generator and the device-language codes.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/base/LanguageType.h"
#include "engine/base/Random.h"

using namespace engine;

namespace {
// Each call moves the generator's static state on by n values, so the result depends on the
// seeding and draws that came before it.
std::vector<int32_t> draws(int n) {
    std::vector<int32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::rand());
    return out;
}
}  // namespace

// Runs one sequence twice from seed 1234: five draws, a system reseed, five more draws, a time
// reseed. The second pass must repeat the calls in the same order, since each step depends on the
// state left by the one before.
TEST(RandomTest, FixedSeedMakesEveryReseedReproducible) {
    Random::setFixedSeed(1234);
    std::vector<int32_t> first = draws(5);
    uint64_t reseedA = Random::seedFromSystem();
    std::vector<int32_t> afterA = draws(5);
    uint64_t reseedB = Random::seedFromTime();

    Random::setFixedSeed(1234);
    EXPECT_EQ(draws(5), first);
    EXPECT_EQ(Random::seedFromSystem(), reseedA);
    EXPECT_EQ(draws(5), afterA);
    EXPECT_EQ(Random::seedFromTime(), reseedB);
    EXPECT_NE(reseedA, reseedB) << "successive reseeds differ, as clock or /dev/urandom seeds would";
    // The fixed seed is static state and would carry over into later tests of the same process.
    Random::clearFixedSeed();
    EXPECT_FALSE(Random::hasFixedSeed());
}

TEST(RandomTest, ValuesStayInTheirRanges) {
    Random::seed(99);
    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        int32_t r = Random::rand();
        EXPECT_GE(r, 0);
        EXPECT_LE(r, Random::RAND_MAX_VALUE);
        int32_t k = Random::nextInt(1, 3);
        EXPECT_GE(k, 1);
        EXPECT_LE(k, 3);
        seen.insert(k);
        float f = Random::nextFloat01();
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f);
    }
    // The checks above keep k within 1 to 3, so three distinct values mean each of them came up.
    EXPECT_EQ(seen.size(), 3u) << "both ends of the range are drawn";
    EXPECT_EQ(Random::nextInt(5, 5), 5);
    // With the bounds reversed the first argument comes back, here 7.
    EXPECT_EQ(Random::nextInt(7, 2), 7);
}

// Case and a region after '-' or '_' do not matter ("PT_pt" is Portuguese), but the language part
// must match whole: "p" and "port" both give OTHER.
TEST(LanguageTest, CodesMapToLanguages) {
    const struct {
        const char* code;
        LanguageType language;
    } cases[] = {{"en", LanguageType::ENGLISH},       {"pt", LanguageType::PORTUGUESE},
                 {"pt-BR", LanguageType::PORTUGUESE}, {"PT_pt", LanguageType::PORTUGUESE},
                 {"fr", LanguageType::FRENCH},        {"ja", LanguageType::JAPANESE},
                 {"xx", LanguageType::OTHER},         {"p", LanguageType::OTHER},
                 {"port", LanguageType::OTHER},       {"", LanguageType::OTHER}};
    for (const auto& c : cases) EXPECT_EQ(languageFromCode(c.code), c.language) << c.code;
    EXPECT_EQ(languageFromCode(nullptr), LanguageType::OTHER);
    EXPECT_STREQ(languageCode(LanguageType::PORTUGUESE), "pt");
}
