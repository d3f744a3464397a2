// The small-object pool: freed blocks serve the next object of their size class, containers keep what
// they hold, and actions made again once their kind has been made ask the heap for nothing.
#include "engine/base/SmallObjectPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Ref.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "support/CountingMalloc.h"
#include "support/HeadlessFixture.h"

using namespace engine;

namespace {

TEST(SmallObjectPoolTest, AFreedBlockServesTheNextBlockOfItsSizeClassOnly) {
    if (!SmallObjectPool::pooling()) GTEST_SKIP() << "sanitizer build: every block is the heap's";
    struct Case {
        size_t freed, asked;
        bool same;
    };
    const Case cases[] = {{24, 32, true},  {17, 32, true},   {1, 16, true},  {32, 33, false},
                          {16, 17, false}, {500, 512, true}, {512, 1, false}};
    for (const Case& c : cases) {
        void* first = SmallObjectPool::allocate(c.freed);
        SmallObjectPool::deallocate(first, c.freed);
        void* second = SmallObjectPool::allocate(c.asked);
        EXPECT_EQ(first == second, c.same) << c.freed << " then " << c.asked;
        // Every byte asked for is the block's: the class's whole size was made.
        std::memset(second, 0xab, c.asked);
        SmallObjectPool::deallocate(second, c.asked);
    }
    // Beyond the largest class the heap serves and takes back; nothing waits on a list.
    const size_t waiting = SmallObjectPool::freeBlocks();
    void* large = SmallObjectPool::allocate(SmallObjectPool::MAX_BYTES + 1);
    SmallObjectPool::deallocate(large, SmallObjectPool::MAX_BYTES + 1);
    EXPECT_EQ(SmallObjectPool::freeBlocks(), waiting);
}

TEST(SmallObjectPoolTest, ContainersGrowingSideBySideKeepTheirContents) {
    // Two lists grow in turns through every class and past the largest, each taking the blocks the
    // other freed: neither may see the other's values.
    std::vector<uint64_t, PoolAllocator<uint64_t>> odd, even;
    for (uint64_t i = 0; i < 300; ++i) {
        odd.push_back(2 * i + 1);
        even.push_back(2 * i);
        if (i % 37 == 0) {
            odd.shrink_to_fit();
            even.shrink_to_fit();
        }
    }
    for (uint64_t i = 0; i < 300; ++i) {
        ASSERT_EQ(odd[i], 2 * i + 1) << i;
        ASSERT_EQ(even[i], 2 * i) << i;
    }
}

class PooledActionTest : public HeadlessFixture {
  protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        scene = Scene::create();
        runScene(scene);
        for (RefPtr<Node>& node : nodes) node = Node::create();
    }

    // A foul's banner on its text and shadow, and a period banner's growing: what a state change
    // with a banner starts.
    void startBanner() {
        for (int i = 0; i < 2; ++i) {
            Node* node = nodes[i].get();
            node->setPosition(100, 100);
            node->setScale(1.0f);
            node->setOpacity(0);
            scene->addChild(node);
            node->runAction(Sequence::create(
                FadeIn::create(0.1f),
                Repeat::create(
                    Sequence::create(MoveBy::create(0.02f, Vec2(10, 0)), MoveBy::create(0.02f, Vec2(-10, 0)),
                                     MoveBy::create(0.02f, Vec2(-10, 0)), MoveBy::create(0.02f, Vec2(10, 0))),
                    5),
                FadeOut::create(0.5f), RemoveSelf::create()));
        }
        nodes[2]->setScale(1.0f);
        scene->addChild(nodes[2].get());
        nodes[2]->runAction(
            Spawn::create(Sequence::create(FadeIn::create(0.8f), DelayTime::create(0.5f),
                                           FadeOut::create(1.5f), RemoveSelf::create()),
                          Sequence::create(ScaleTo::create(1.0f, 1.0f), ScaleTo::create(2.0f, 1.5f))));
    }

    Scene* scene = nullptr;
    RefPtr<Node> nodes[3];
};

TEST_F(PooledActionTest, ABannerStartedAgainAllocatesNothingAndRunsToItsEnd) {
    if (!countingmalloc::available()) GTEST_SKIP() << "the sanitizer's allocator is not counted";
    if (!SmallObjectPool::pooling()) GTEST_SKIP() << "sanitizer build: every block is the heap's";
    startBanner();
    stepSeconds(3.1f);
    const float grown = nodes[2]->getScale();
    EXPECT_GT(grown, 1.4f) << "it grew until it went, at 2.8 s";
    for (int round = 0; round < 3; ++round) {
        for (RefPtr<Node>& node : nodes) ASSERT_EQ(node->getParent(), nullptr) << "the last one ended";
        countingmalloc::allocations = 0;
        countingmalloc::counting = true;
        startBanner();
        countingmalloc::counting = false;
        EXPECT_EQ(countingmalloc::allocations.load(), 0) << "round " << round;
        // The pooled actions run as the first ones did: the shake ends where it began, the growing one
        // reaches the same scale.
        stepSeconds(0.5f);
        EXPECT_EQ(nodes[0]->getPosition(), Vec2(100, 100));
        EXPECT_EQ(nodes[0]->getOpacity(), 255);
        stepSeconds(2.6f);
        EXPECT_EQ(nodes[2]->getScale(), grown);
        EXPECT_EQ(nodes[2]->getOpacity(), 0);
        EXPECT_EQ(nodes[2]->getParent(), nullptr);
    }
}

}  // namespace
