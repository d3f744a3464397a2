// Scene stack enter/exit order, z order, node-space conversion, reference counting and picture loading.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/node/Director.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "support/HeadlessFixture.h"

using namespace engine;

namespace {
// The tests watch nodes through two probes: scenes that write their enter, exit and cleanup calls
// into this shared log, and nodes that count how many of them exist. SetUp clears the log before
// each test, while the tests that use the counter set it to zero themselves. Scene changes and the
// freeing of autoreleased nodes wait for the frame, so a step() stands between such a change and
// the check of its result. A parentless node that must outlive a frame, or is kept for the whole
// test, is held in a RefPtr.
std::vector<std::string> lifeLog;

// Entering is logged after the base class has done its work, exit and cleanup before it. The order
// of the entries therefore shows the order in which the director makes the calls.
class LoggingScene : public Scene {
  public:
    static LoggingScene* create(const std::string& name) {
        auto* scene = new LoggingScene();
        scene->init();
        scene->setName(name);
        // The caller gets a pointer it does not own: unless something retains the scene, it is
        // freed at the end of the frame.
        scene->autorelease();
        return scene;
    }
    void onEnter() override {
        Scene::onEnter();
        lifeLog.push_back(getName() + ":enter");
    }
    void onExit() override {
        lifeLog.push_back(getName() + ":exit");
        Scene::onExit();
    }
    void cleanup() override {
        lifeLog.push_back(getName() + ":cleanup");
        Scene::cleanup();
    }
};

class CountedNode : public Node {
  public:
    // One count for this class and those derived from it. It is static and outlasts a test, so a
    // test that reads it starts by setting it to 0.
    static int alive;
    static CountedNode* create() {
        auto* node = new CountedNode();
        node->init();
        node->autorelease();
        return node;
    }
    // Counting in the constructor includes nodes whose init fails, so a failed node that is never
    // deleted shows up as one too many.
    CountedNode() { ++alive; }
    ~CountedNode() override { --alive; }
};
int CountedNode::alive = 0;

/// A counted node whose init succeeds or fails as told.
class TrialNode : public CountedNode {
  public:
    explicit TrialNode(bool succeeds) : succeeds(succeeds) {}
    // If told to fail, this returns before the base init runs.
    bool init() override { return succeeds && CountedNode::init(); }
    const bool succeeds;
};
}  // namespace

class SceneGraphTest : public HeadlessFixture {
  protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        lifeLog.clear();
    }
};

TEST_F(SceneGraphTest, SceneStackChangesTakeEffectNextFrameInOrder) {
    Director* director = Director::getInstance();
    LoggingScene* a = LoggingScene::create("a");
    director->runWithScene(a);
    // runWithScene only queues the scene; it becomes the running one in the next step().
    EXPECT_EQ(director->getRunningScene(), nullptr);
    step();
    EXPECT_EQ(director->getRunningScene(), a);

    LoggingScene* b = LoggingScene::create("b");
    director->pushScene(b);
    // The depth already counts the pushed scene, although the running scene has not changed yet.
    EXPECT_EQ(director->getSceneStackDepth(), 2u);
    EXPECT_EQ(director->getRunningScene(), a) << "the change waits for the next frame";
    step();
    EXPECT_EQ(director->getRunningScene(), b);

    director->replaceScene(LoggingScene::create("c"));
    step();
    director->popScene();
    step();
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_EQ(director->getSceneStackDepth(), 1u);
    // Pushing b makes a exit without cleanup, since a stays on the stack and enters again after
    // the pop. The replaced b and the popped c leave for good, so each is cleaned up, and before
    // the next scene enters.
    EXPECT_EQ(lifeLog, (std::vector<std::string>{"a:enter", "a:exit", "b:enter", "b:exit", "b:cleanup",
                                                 "c:enter", "c:exit", "c:cleanup", "a:enter"}));
}

TEST_F(SceneGraphTest, SceneMayReplaceItselfFromItsOwnCallback) {
    Director* director = Director::getInstance();
    LoggingScene* a = LoggingScene::create("a");
    runScene(a);
    // The replacement is asked for while a is still running its own callback, so a has to survive
    // until that callback has returned.
    a->scheduleOnce([director](float) { director->replaceScene(LoggingScene::create("b")); }, 0.0f, "swap");
    step(3);
    ASSERT_NE(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getRunningScene()->getName(), "b");
    EXPECT_EQ(lifeLog, (std::vector<std::string>{"a:enter", "a:exit", "a:cleanup", "b:enter"}));
}

TEST_F(SceneGraphTest, EqualZKeepsInsertionOrderAndReorderingMovesBehindPeers) {
    Node* parent = Node::create();
    RefPtr<Node> keep(parent);
    std::vector<Node*> nodes;
    // Sorted by z, the tags are 1 and 3 (z 1), then 4 (z 2), then 0, 2 and 5 (z 3), each group in
    // insertion order.
    const int z[] = {3, 1, 3, 1, 2, 3};
    for (int i = 0; i < 6; ++i) {
        Node* child = Node::create();
        child->setTag(i);
        parent->addChild(child, z[i]);
    }
    auto tags = [&] {
        std::vector<int> out;
        for (Node* child : parent->getChildren()) out.push_back(child->getTag());
        return out;
    };
    EXPECT_EQ(tags(), (std::vector<int>{1, 3, 4, 0, 2, 5}));
    // Tag 0 was added first, yet its new z places it after 1 and 3, which had z 1 before it.
    parent->getChildByTag(0)->setLocalZOrder(1);
    EXPECT_EQ(tags(), (std::vector<int>{1, 3, 0, 4, 2, 5}));
}

TEST_F(SceneGraphTest, AutoreleasedNodesAreFreedAtTheEndOfTheFrame) {
    Scene* scene = Scene::create();
    runScene(scene);
    CountedNode::alive = 0;
    CountedNode::create();
    scene->addChild(CountedNode::create());
    // Three owners are compared: none for the first node, the scene for the second and this RefPtr
    // for the third.
    RefPtr<CountedNode> held = CountedNode::create();
    EXPECT_EQ(CountedNode::alive, 3);
    step();
    EXPECT_EQ(CountedNode::alive, 2) << "only the unowned node is freed";
    scene->removeAllChildren();
    // No step() is needed here: the scene held the last reference, so removing the child frees it
    // at once.
    EXPECT_EQ(CountedNode::alive, 1);
    held.reset();
    EXPECT_EQ(CountedNode::alive, 0);
}

TEST_F(SceneGraphTest, SceneWithLayerKeepsAnInitialisedLayerAndFreesOneThatFails) {
    CountedNode::alive = 0;
    EXPECT_EQ(Scene::createWithLayer(new TrialNode(false)), nullptr);
    EXPECT_EQ(CountedNode::alive, 0) << "a layer that fails its init is freed at once";

    Scene* scene = Scene::createWithLayer(new TrialNode(true));
    ASSERT_NE(scene, nullptr);
    // This scene is never run, so without this reference the step() below would free it together
    // with its layer.
    RefPtr<Scene> keep(scene);
    ASSERT_EQ(scene->getChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<TrialNode*>(scene->getChildren().front()), nullptr);
    step();
    EXPECT_EQ(CountedNode::alive, 1) << "the scene keeps its layer past the frame";
    keep.reset();
    step();
    EXPECT_EQ(CountedNode::alive, 0) << "and lets it go with itself";
}

TEST_F(SceneGraphTest, TransformsMirrorRotateAndConvertBetweenSpaces) {
    Node* parent = Node::create();
    RefPtr<Node> keep(parent);
    parent->setPosition(100, 50);
    parent->setRotation(90);  // clockwise: the child's +x points down the screen
    Node* child = Node::create();
    child->setContentSize(Size(20, 10));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(30, 0);
    child->setScale(-2.0f, 1.0f);
    parent->addChild(child);

    Vec2 world = child->convertToWorldSpace(Vec2(0, 0));  // the child's bottom-left corner
    // In parent space: (30 + 2*10, 0 - 5) = (50, -5); rotated 90 degrees clockwise: (-5, -50).
    EXPECT_NEAR(world.x, 95.0f, 1e-3f);
    // Adding the parent's position to the rotated corner gives (100 - 5, 50 - 50) = (95, 0).
    EXPECT_NEAR(world.y, 0.0f, 1e-3f);
    Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 0.0f, 1e-3f);
    EXPECT_NEAR(back.y, 0.0f, 1e-3f);
    // The box is in the parent's space, so the parent's rotation plays no part. The width 20 * 2 =
    // 40 around x 30 gives 10..50, and the negative scale must not swap minimum and maximum.
    Rect box = child->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMinX(), 10.0f);
    EXPECT_FLOAT_EQ(box.getMaxX(), 50.0f);
    EXPECT_FLOAT_EQ(box.getMinY(), -5.0f);
    EXPECT_FLOAT_EQ(box.getMaxY(), 5.0f);
}

TEST_F(SceneGraphTest, CascadedOpacityMultipliesDownTheTree) {
    Node* parent = Node::create();
    RefPtr<Node> keep(parent);
    Node* child = Node::create();
    parent->addChild(child);
    child->setOpacity(128);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128) << "no cascade by default";
    parent->setCascadeOpacityEnabled(true);
    // 128 * 128 / 255 is about 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    parent->setOpacity(255);
    // The child's own opacity was never overwritten, so it returns in full once the parent is
    // opaque.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
}

TEST_F(SceneGraphTest, PictureThatCannotBeLoadedGivesNoSprite) {
    EXPECT_EQ(Sprite::create("no/such/picture.png"), nullptr);
    EXPECT_EQ(Sprite::create(""), nullptr);
    std::string junk = tempDir() + "/junk.png";
    std::ofstream(junk) << "this is not a picture";
    EXPECT_EQ(Sprite::create(junk), nullptr);

    // Two equal rows of three RGBA pixels: red, green, blue.
    const uint8_t pixels[4 * 6] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                   255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    std::string good = tempDir() + "/good.png";
    ASSERT_TRUE(Texture2D::writePNG(good, pixels, 3, 2));
    Sprite* sprite = Sprite::create(good);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(3, 2));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

// Where asserts run (the sanitizer build), a misuse stops the program at once instead of passing quietly.
TEST(Asserts, AMisuseStopsTheProgramWhereAssertsRun) {
#ifdef NDEBUG
#ifdef FLICK_EXPECT_ASSERTS
    // A build that promises asserts fails here, where the skip below would let a wrong setting go
    // unnoticed.
    FAIL() << "this build is meant to run the asserts, but NDEBUG is defined";
#else
    GTEST_SKIP() << "asserts are off in this build";
#endif
#else
    // In this style the child process runs the test program afresh instead of continuing from a
    // fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Dying is not enough: the error output must also match the text given last.
    EXPECT_DEATH(
        {
            Node* parent = Node::create();
            parent->addChild(nullptr);
        },
        "addChild of null");
#endif
}
