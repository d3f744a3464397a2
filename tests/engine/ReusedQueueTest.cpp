#include <gtest/gtest.h>

#include <queue>

#include "engine/base/ReusedQueue.h"

namespace {

using Queue = std::queue<int, engine::ReusedQueue<int, 4>>;

// Items come out in the order they went in, also across an emptying, and across growth past the
// reserved room while older items are still waiting.
TEST(ReusedQueue, KeepsFirstInFirstOutAcrossEmptyingAndGrowth) {
    Queue queue;
    EXPECT_TRUE(queue.empty());
    for (int i = 0; i < 3; ++i) queue.push(i);
    EXPECT_EQ(queue.front(), 0);
    queue.pop();
    EXPECT_EQ(queue.front(), 1);
    EXPECT_EQ(queue.back(), 2);
    for (int i = 3; i < 10; ++i) queue.push(i);
    EXPECT_EQ(queue.size(), 9u);
    for (int expected = 1; expected < 10; ++expected) {
        ASSERT_FALSE(queue.empty());
        EXPECT_EQ(queue.front(), expected);
        queue.pop();
    }
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.size(), 0u);
    queue.push(42);
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front(), 42);
    EXPECT_EQ(queue.back(), 42);
}

}  // namespace
