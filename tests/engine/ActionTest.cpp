// Timed actions: exact end values, sequencing, repetition and stopping by tag.
#include <gtest/gtest.h>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/node/Director.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "support/HeadlessFixture.h"

using namespace engine;

// One node on a running scene. The tests below rely on 30 frames a second: 15 steps bring a
// one-second action halfway.
class ActionTest : public HeadlessFixture {
  protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        scene = Scene::create();
        node = Node::create();
        scene->addChild(node);
        runScene(scene);
    }
    Scene* scene = nullptr;
    Node* node = nullptr;
};

TEST_F(ActionTest, SequenceOfMoveFadeAndRemoveLandsExactly) {
    // Values that float interpolation does not hit by accident.
    node->setPosition(0.1f, 0.7f);
    node->setOpacity(250);
    int calls = 0;
    // RemoveSelf gives up the scene's hold on the node, so this reference keeps it alive for the
    // checks after it.
    RefPtr<Node> keep(node);
    node->runAction(Sequence::create(MoveTo::create(0.7f, Vec2(333.3f, -17.9f)), FadeTo::create(0.3f, 37),
                                     CallFunc::create([&] { ++calls; }), RemoveSelf::create(), nullptr));
    // The move lasts 0.7 s and the fade 0.3 s: at 0.5 s the move is still under way, and at 1.1 s
    // the whole sequence is over.
    stepSeconds(0.5f);
    EXPECT_NE(node->getPosition(), Vec2(333.3f, -17.9f));
    stepSeconds(0.6f);
    EXPECT_EQ(node->getPosition(), Vec2(333.3f, -17.9f));
    EXPECT_EQ(node->getOpacity(), 37);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // Further frames must not run the finished sequence's callback again.
    step(10);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, ActionsFinishOnTheFrameTheirDurationEnds) {
    node->runAction(MoveBy::create(1.0f, Vec2(90.0f, 0.0f)));
    step(15);
    EXPECT_FLOAT_EQ(node->getPositionX(), 45.0f);
    // After 29 frames the node is at about 87 and the action still counts as running; the 30th
    // frame sets exactly 90 and removes it at once.
    step(14);
    EXPECT_LT(node->getPositionX(), 90.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    step(1);
    EXPECT_EQ(node->getPositionX(), 90.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatAndSpawnReachTheirEnds) {
    node->setScale(1.0f);
    // The three moves take 0.3 s, longer than the scaling and the fade, and add up to (30, 15);
    // one second covers them all.
    node->runAction(Spawn::create(Repeat::create(MoveBy::create(0.1f, Vec2(10.0f, 5.0f)), 3),
                                  ScaleTo::create(0.2f, -1.0f, 2.5f), FadeOut::create(0.25f), nullptr));
    stepSeconds(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(30.0f, 15.0f));
    EXPECT_EQ(node->getScaleX(), -1.0f);
    EXPECT_EQ(node->getScaleY(), 2.5f);
    EXPECT_EQ(node->getOpacity(), 0);
}

TEST_F(ActionTest, TaggedRepeatForeverStopsByTag) {
    Action* spin = RepeatForever::create(RotateBy::create(0.5f, 90.0f));
    spin->setTag(7);
    node->runAction(spin);
    // An untagged action whose delay outlasts the test, there to show that stopping tag 7 leaves
    // it running.
    node->runAction(Sequence::create(DelayTime::create(5.0f), MoveTo::create(0.1f, Vec2(1, 1)), nullptr));
    step(40);  // 1 1/3 s: two rounds and a third of the next
    // Forty frames are 1.333 s, and 90 degrees every 0.5 s make 240 in that time; a lost frame
    // between rounds would show as a smaller angle.
    EXPECT_NEAR(node->getRotation(), 240.0f, 0.01f) << "rounds follow each other without a pause";
    EXPECT_EQ(node->getActionByTag(7), spin);

    node->stopActionByTag(7);
    float stopped = node->getRotation();
    step(20);
    EXPECT_EQ(node->getRotation(), stopped);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "only the tagged action stops";
}

TEST_F(ActionTest, ActionsPauseOffStageAndEndWithCleanup) {
    // The reference keeps the node alive before it has a parent and after it is removed.
    RefPtr<Node> loose = Node::create();
    loose->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    step(10);
    EXPECT_EQ(loose->getPositionX(), 0.0f);
    scene->addChild(loose.get());
    step(15);
    // Half the way after 15 frames on stage: the 10 frames before that used up none of the
    // action's time.
    EXPECT_FLOAT_EQ(loose->getPositionX(), 50.0f);
    loose->removeFromParentAndCleanup(true);
    EXPECT_EQ(loose->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, StoppingActionsFromInsideACallbackIsSafe) {
    Node* other = Node::create();
    scene->addChild(other);
    other->runAction(MoveBy::create(1.0f, Vec2(0, 100)));
    // After 0.1 s the callback removes another node that has a running action and stops the very
    // sequence it is called from. The move that follows in the sequence must then never start, so
    // x is still 0 after two seconds.
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                         other->removeFromParent();
                                         node->stopAllActions();
                                     }),
                                     MoveBy::create(1.0f, Vec2(100, 0)), nullptr));
    step(60);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}
