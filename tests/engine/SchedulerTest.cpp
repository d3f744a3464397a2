// Timed callbacks: interval accumulation, one-shots, and changes made from inside callbacks.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Ref.h"
#include "engine/node/Director.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/node/Scheduler.h"
#include "support/HeadlessFixture.h"

using namespace engine;

// The tests note the frame on which each callback fires and compare it with frames worked out from
// a fixed clock of 30 frames per second. SetUp runs a scene with one child node and registers an
// update at priority -100 that counts frames ahead of the keyed callbacks. Callbacks are then
// scheduled on the node under string keys, and step() moves time forward.
class SchedulerTest : public HeadlessFixture {
  protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        scene = Scene::create();
        node = Node::create();
        scene->addChild(node);
        runScene(scene);
        frame = 0;
        scene->getScheduler()->scheduleUpdate(&frame, -100, false, [this](float) { ++frame; });
    }
    // Frame number as seen by callbacks (the counter update runs before every keyed callback).
    int frame = 0;
    Scene* scene = nullptr;
    Node* node = nullptr;
};

TEST_F(SchedulerTest, IntervalAccumulatesTimeAndKeepsTheRemainder) {
    struct Case {
        float interval;
        int frames;
        std::vector<int> expected;  // frames on which the callback fires
    };
    // An interval of 0.05 s is 1.5 frames, so it falls due at 1.5, 3, 4.5 and 6 and fires on
    // frames 2, 3, 5 and 6.
    const Case cases[] = {
        {1.0f, 61, {30, 60}},      // a 1 s clock ticks on every 30th frame
        {0.05f, 7, {2, 3, 5, 6}},  // 1.5 frames: the remainder makes every other gap short
        {0.1f, 9, {3, 6, 9}},
    };
    for (const Case& c : cases) {
        std::vector<int> fired;
        node->schedule([&](float) { fired.push_back(frame); }, c.interval, "tick");
        int start = frame;
        step(c.frames);
        for (int& f : fired) f -= start;
        EXPECT_EQ(fired, c.expected) << "interval " << c.interval;
        // The callback refers to `fired`, which ends with this pass of the loop, so it must be
        // unscheduled before then.
        node->unschedule("tick");
    }
}

TEST_F(SchedulerTest, OneShotFiresOnceAfterItsDelay) {
    std::vector<int> immediate, delayed;
    int start = frame;
    node->scheduleOnce([&](float) { immediate.push_back(frame - start); }, 0.0f, "next-frame");
    node->scheduleOnce([&](float) { delayed.push_back(frame - start); }, 0.5f, "half-second");
    step(40);
    EXPECT_EQ(immediate, std::vector<int>{1});
    EXPECT_EQ(delayed, std::vector<int>{15});
    EXPECT_FALSE(node->isScheduled("next-frame"));
    EXPECT_FALSE(node->isScheduled("half-second"));
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleThemselvesAndOthers) {
    int self = 0, other = 0, third = 0;
    node->schedule(
        [&](float) {
            ++self;
            if (self == 2) {
                node->unschedule("self");
                node->unschedule("other");  // scheduled after this one: must not run in this frame
            }
        },
        "self");
    node->schedule([&](float) { ++other; }, "other");
    node->schedule([&](float) { ++third; }, "third");
    step(5);
    EXPECT_EQ(self, 2);
    // It ran on frame 1 only: on frame 2 the first callback removed it before its turn. The third
    // must still run on all 5 frames, so a removal may not make the scheduler skip a neighbour.
    EXPECT_EQ(other, 1);
    EXPECT_EQ(third, 5);
}

TEST_F(SchedulerTest, CallbackScheduledInsideACallbackStartsNextFrame) {
    std::vector<int> inner;
    int start = frame;
    node->scheduleOnce(
        [&](float) { node->schedule([&](float) { inner.push_back(frame - start); }, "inner"); }, 0.0f,
        "outer");
    step(3);
    // The outer callback fires on frame 1, so the inner one first runs on frame 2.
    EXPECT_EQ(inner, (std::vector<int>{2, 3}));
}

TEST_F(SchedulerTest, CallbacksStopWithTheirNode) {
    int onStage = 0, offStage = 0;
    node->schedule([&](float) { ++onStage; }, "tick");
    RefPtr<Node> loose = Node::create();  // never added to the running scene
    loose->schedule([&](float) { ++offStage; }, "tick");
    step(3);
    EXPECT_EQ(onStage, 3);
    EXPECT_EQ(offStage, 0) << "a node outside the running scene is paused";

    node->removeFromParent();  // cleanup: its callbacks end for good
    step(3);
    EXPECT_EQ(onStage, 3);

    scene->addChild(loose.get());
    step(2);
    // Two steps give two calls: the frames missed while paused are not made up.
    EXPECT_EQ(offStage, 2) << "entering the running scene resumes the node";
}

TEST_F(SchedulerTest, ReschedulingAKeyReplacesIt) {
    int first = 0, second = 0;
    node->scheduleOnce([&](float) { ++first; }, 0.2f, "resume");
    step(3);
    node->scheduleOnce([&](float) { ++second; }, 0.2f, "resume");
    step(5);
    // The delay of 0.2 s is 6 frames. After 8 frames the first callback would have fired had it
    // survived, while the second is still one frame short.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    step(1);
    EXPECT_EQ(second, 1);
}

TEST_F(SchedulerTest, ManualClockAdvancesExactlyOneIntervalPerFrame) {
    int64_t start = clockMillis();
    step(30);
    // A frame is 33.33 ms. Cutting each to 33 would give 990 here, so the fraction has to be
    // carried along.
    EXPECT_EQ(clockMillis() - start, 1000);
    step(3000);
    EXPECT_EQ(clockMillis() - start, 101000);
}
