// The constant tables: widths the other subsystems depend on, and the mirroring of start positions.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "config/GamePositions.h"
#include "config/GameValues.h"
#include "config/Layout.h"

namespace {

// Turn timers compare these against a 64-bit millisecond clock; a narrower or floating type would either
// overflow or need a conversion at every comparison.
static_assert(std::is_same_v<decltype(GameValues::TURN_DURATION_MILLIS), const int64_t>);
static_assert(std::is_same_v<decltype(GameValues::KICK_DURATION_MILLIS), const int64_t>);
static_assert(std::is_same_v<decltype(GameValues::BLUETOOTH_START_CHECK_INTERVAL_MILLIS), const int64_t>);
static_assert(std::is_same_v<decltype(GameValues::MAX_MOVES_PER_TURN), const int32_t>);
static_assert(std::is_same_v<decltype(Layout::HUD_NAME_PLATE_ALPHA), const uint8_t>);
static_assert(std::is_same_v<decltype(Layout::RATIO__FIELD_TO_BUTTON), const float>);

TEST(GamePositions, MirroringMeasuresFromTheFarEnd) {
    struct Case {
        float ratio;
        bool mirrored;
        float expected;
    };
    const Case cases[] = {
        {0.2f, true, 0.8f},
        {0.2f, false, 0.2f},
        {0.375f, true, 0.625f},
        {0.0f, true, 1.0f},
        {1.0f, true, 0.0f},
        {0.5f, true, 0.5f},
        {GamePositions::GOAL_KEEPER_X, true, 0.925f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(GamePositions::getPosition(c.ratio, c.mirrored), c.expected)
            << "ratio " << c.ratio << " mirrored " << c.mirrored;
    }
}

}  // namespace
