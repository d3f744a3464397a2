// Touch delivery order, claiming and swallowing; custom and key events; listener changes mid-dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/EventCustom.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerCustom.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Touch.h"
#include "engine/node/Director.h"
#include "engine/node/Layer.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "support/HeadlessFixture.h"

using namespace engine;

// Gives each test a running scene of its own and an empty log. Listeners made by listen() append
// to that log while the test plays input, and the test then compares the whole log, which checks
// the order across listeners and the absence of extra calls at once.
class EventTest : public HeadlessFixture {
  protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        scene = Scene::create();
        // The scene has to be running before input is played, since listeners on nodes outside the
        // running scene hear nothing.
        runScene(scene);
    }

    // A touch listener on `node` that logs "<name>:<phase>" and claims when `claim`.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim, bool swallow) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // The callbacks outlive this call, so name and claim are captured by value; the captured
        // this ties them to the fixture's lifetime. The value returned here is the claim: a
        // listener that returns false gets no moved, ended or cancelled for that touch.
        listener->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + ":began");
            return claim;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ":cancelled"); };
        // With a null node the listener is returned unregistered, for the caller to add with a
        // fixed priority.
        if (node) {
            node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        }
        return listener;
    }

    Scene* scene = nullptr;
    std::vector<std::string> log;
};

// Each case builds the same three nodes and varies who claims and who swallows. Delivery stops
// only where a listener does both: in "front declines" front returns false, so middle is asked,
// claims and swallows, and back hears nothing.
TEST_F(EventTest, TouchesGoFrontToBackAndStopAtASwallowingClaimer) {
    struct Case {
        const char* what;
        bool claim[3];  // front, middle, back
        bool swallow[3];
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"all claim and swallow",
         {true, true, true},
         {true, true, true},
         {"front:began", "front:moved", "front:ended"}},
        {"front declines",
         {false, true, true},
         {true, true, true},
         {"front:began", "middle:began", "middle:moved", "middle:ended"}},
        {"nobody swallows",
         {true, true, true},
         {false, false, false},
         {"front:began", "middle:began", "back:began", "front:moved", "middle:moved", "back:moved",
          "front:ended", "middle:ended", "back:ended"}},
        {"a declining swallower does not stop delivery",
         {false, false, true},
         {true, true, true},
         {"front:began", "middle:began", "back:began", "back:moved", "back:ended"}},
    };
    for (const Case& c : cases) {
        // Drawing order: back, then its child middle (z 20 among back's children), then front (z 10 in
        // the scene, above back's z 0): front-to-back is front, middle, back.
        Node* back = Node::create();
        Node* middle = Node::create();
        Node* front = Node::create();
        // Front is added before back, so the order of adding cannot explain front being asked
        // first; the z values 10 and 0 decide it. The 20 of middle counts only among the children
        // of back and does not lift it above front.
        scene->addChild(front, 10);
        scene->addChild(back, 0);
        back->addChild(middle, 20);
        // Registered back to front, the reverse of the delivery expected, so registration order
        // cannot make the test pass.
        listen(back, "back", c.claim[2], c.swallow[2]);
        listen(middle, "middle", c.claim[1], c.swallow[1]);
        listen(front, "front", c.claim[0], c.swallow[0]);
        log.clear();
        drag(Vec2(100, 100), Vec2(120, 110));
        EXPECT_EQ(log, c.expected) << c.what;
        // Takes the nodes' listeners away with them; otherwise the next case would log these three
        // as well.
        scene->removeAllChildren();
    }
}

// A negative priority is served before the scene graph listeners and a positive one after them:
// early at -5, then node, then late at 5. None swallows, so all three claim the touch and hear its
// end in the same order.
TEST_F(EventTest, FixedPrioritiesGoAroundTheSceneGraph) {
    Node* node = Node::create();
    scene->addChild(node);
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithFixedPriority(listen(nullptr, "late", true, false), 5);
    dispatcher->addEventListenerWithFixedPriority(listen(nullptr, "early", true, false), -5);
    listen(node, "node", true, false);
    tap(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"early:began", "node:began", "late:began", "early:ended",
                                             "node:ended", "late:ended"}));
}

TEST_F(EventTest, ListenersOfNodesOutsideTheRunningSceneHearNothing) {
    // The node has no parent to hold it, so the RefPtr keeps it alive for the whole test.
    RefPtr<Node> loose = Node::create();
    listen(loose.get(), "loose", true, true);
    Node* hidden = Node::create();
    scene->addChild(hidden);
    // This node is in the running scene but paused before its listener is added, so the pause must
    // also hold for listeners registered later.
    hidden->pause();
    listen(hidden, "paused", true, true);
    tap(10, 10);
    EXPECT_TRUE(log.empty());
}

TEST_F(EventTest, ListenersMayBeAddedAndRemovedDuringDispatch) {
    Node* node = Node::create();
    scene->addChild(node);
    EventListenerTouchOneByOne* first = listen(node, "first", false, false);
    // Replaces the callback set by listen(). It captures by reference, which works because both
    // taps run before the test returns. It also goes on using its captures after removing its own
    // listener, so the dispatcher must keep a removed listener alive until the callback is done.
    // The first tap logs only "first:began"; the second finds only the new listener.
    first->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("first:began");
        Director::getInstance()->getEventDispatcher()->removeEventListener(first);
        listen(node, "second", true, true);  // joins from the next touch on
        return false;
    };
    tap(10, 10);
    tap(10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"first:began", "second:began", "second:ended"}));
}

// Node a lies in front, claims and swallows, so b never sees the touch begin. The cancel must then
// go to a alone, even though b has a callback for it, and must not arrive as an ended.
TEST_F(EventTest, CancelledTouchReachesOnlyItsClaimer) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a, 1);
    scene->addChild(b, 0);
    listen(a, "a", true, true);
    listen(b, "b", true, true);
    touchDown(5, 5);
    step();
    touchCancel();
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"a:began", "a:cancelled"}));
}

TEST_F(EventTest, CustomEventsReachListenersOfTheirNameWithUserData) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    std::vector<std::string> heard;
    int payload = 42;
    dispatcher->addCustomEventListener("PAUSE", [&](EventCustom* e) {
        // User data is an untyped pointer, so a listener must cast it to the type the sender
        // passed. The payload is a local of the test, which is enough because the listeners run
        // before dispatchCustomEvent returns.
        heard.push_back("global:" + e->getEventName() + ":" +
                        std::to_string(*static_cast<int*>(e->getUserData())));
    });
    Node* layer = Node::create();
    scene->addChild(layer);
    // Added after the global listener but expected before it: scene graph listeners come ahead of
    // those from addCustomEventListener.
    dispatcher->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("PAUSE", [&](EventCustom*) { heard.push_back("layer"); }), layer);
    dispatcher->addCustomEventListener("RESUME", [&](EventCustom*) { heard.push_back("resume"); });

    dispatcher->dispatchCustomEvent("PAUSE", &payload);
    EXPECT_EQ(heard, (std::vector<std::string>{"layer", "global:PAUSE:42"}));

    heard.clear();
    layer->removeFromParent();
    dispatcher->dispatchCustomEvent("PAUSE", &payload);
    EXPECT_EQ(heard, (std::vector<std::string>{"global:PAUSE:42"})) << "a removed node's listener is gone";

    heard.clear();
    // Removal goes by name, so the RESUME listener has to survive it. That listener does not read
    // the user data, which its dispatch leaves out.
    dispatcher->removeCustomEventListeners("PAUSE");
    dispatcher->dispatchCustomEvent("PAUSE", &payload);
    dispatcher->dispatchCustomEvent("RESUME");
    EXPECT_EQ(heard, (std::vector<std::string>{"resume"}));
}

// Records the key callbacks as text, so one comparison covers the key, its phase and the order.
class KeyLayer : public Layer {
  public:
    static KeyLayer* create() {
        auto* layer = new KeyLayer();
        layer->init();
        // Hands the creating reference to the pool, so the caller must add the layer to a parent
        // to keep it.
        layer->autorelease();
        return layer;
    }
    std::vector<std::string> keys;
    void onKeyPressed(KeyCode key, Event*) override { keys.push_back("press:" + name(key)); }
    void onKeyReleased(KeyCode key, Event*) override { keys.push_back("release:" + name(key)); }
    static std::string name(KeyCode key) {
        return key == KeyCode::BACK ? "back" : key == KeyCode::BACKSPACE ? "backspace" : "other";
    }
};

// Key callbacks depend on setKeyboardEnabled. Two keys are queued before a single step and must
// come out as press and release pairs in the order given; after switching off, a third key leaves
// the count at 4.
TEST_F(EventTest, KeyLayerHearsBackAndBackspace) {
    KeyLayer* layer = KeyLayer::create();
    scene->addChild(layer);
    layer->setKeyboardEnabled(true);
    key(KeyCode::BACK);
    key(KeyCode::BACKSPACE);
    step();
    EXPECT_EQ(layer->keys, (std::vector<std::string>{"press:back", "release:back", "press:backspace",
                                                     "release:backspace"}));
    layer->setKeyboardEnabled(false);
    key(KeyCode::BACK);
    step();
    EXPECT_EQ(layer->keys.size(), 4u);
}
