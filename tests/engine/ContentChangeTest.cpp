// A director that draws only changed frames: a frame that would look like the last one is stepped but
// not drawn, every change drawing shows brings a drawn frame, and what stays on the screen is the
// picture of the scene as it stands.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Label.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "support/HeadlessFixture.h"

using namespace engine;

namespace {

// Puts a sprite, a label, a shape node and a progress timer into one scene, switches the director
// to drawing changed frames and lets the scene settle. The tests then count drawn frames around a
// change.
class ContentChangeTest : public HeadlessFixture {
  protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        std::vector<uint8_t> white(8 * 8 * 4, 255), red(8 * 8 * 4, 0);
        // Four bytes to a pixel: setting the first and the fourth to 255 and leaving the rest at 0
        // gives opaque red.
        for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
        whitePath = tempDir() + "/white.png";
        redPath = tempDir() + "/red.png";
        ASSERT_TRUE(Texture2D::writePNG(whitePath, white.data(), 8, 8));
        ASSERT_TRUE(Texture2D::writePNG(redPath, red.data(), 8, 8));
        scene = Scene::create();
        sprite = Sprite::create(whitePath);
        sprite->setPosition(Vec2(100, 100));
        sprite->setScale(4);
        scene->addChild(sprite);
        label =
            Label::createWithTTF("1", testFont(), 20, Size(0, 0), TextHAlignment::LEFT, TextVAlignment::TOP);
        label->setPosition(Vec2(300, 300));
        scene->addChild(label);
        shapes = DrawNode::create();
        scene->addChild(shapes);
        Sprite* ring = Sprite::create(whitePath);
        progress = ProgressTimer::create(ring);
        progress->setPosition(Vec2(500, 100));
        progress->setPercentage(50);
        scene->addChild(progress);
        // The setting belongs to the shared director, so it outlasts the scene. TearDown() turns
        // it off again for the tests that follow.
        Director::getInstance()->setDrawsOnlyChangedFrames(true);
        runScene(scene);
        step(3);  // the change of scene and the frames that settle it
    }
    void TearDown() override {
        Director::getInstance()->setDrawsOnlyChangedFrames(false);
        HeadlessFixture::TearDown();
    }
    // A running count, so the tests compare two readings and do not rely on its value.
    uint64_t drawn() const { return Director::getInstance()->getDrawnFrames(); }

    std::string whitePath, redPath;
    Scene* scene = nullptr;
    Sprite* sprite = nullptr;
    Label* label = nullptr;
    DrawNode* shapes = nullptr;
    ProgressTimer* progress = nullptr;
};

}  // namespace

TEST_F(ContentChangeTest, OnlyFramesThatLookDifferentAreDrawn) {
    const uint64_t atRest = drawn();
    // Ten steps without a change must leave the count as it was.
    step(10);
    EXPECT_EQ(drawn(), atRest) << "a scene at rest is not drawn again";

    // `shows` tells whether the change must bring a drawn frame. The entries run in order on one
    // scene and build on each other: "moved to where it is" shows nothing because the entry before
    // it set the same position, and clearing the shapes shows because a dot was just drawn.
    // Reordering them can change the right answers.
    struct Change {
        const char* name;
        std::function<void()> apply;
        bool shows;
    } changes[] = {
        {"moved", [&] { sprite->setPosition(Vec2(120, 100)); }, true},
        {"moved to where it is", [&] { sprite->setPosition(Vec2(120, 100)); }, false},
        {"scaled", [&] { sprite->setScale(5); }, true},
        {"rotated", [&] { sprite->setRotation(30); }, true},
        {"faded", [&] { sprite->setOpacity(100); }, true},
        {"faded to its opacity", [&] { sprite->setOpacity(100); }, false},
        {"tinted", [&] { sprite->setColor(Color3B(0, 255, 0)); }, true},
        {"hidden", [&] { sprite->setVisible(false); }, true},
        {"shown", [&] { sprite->setVisible(true); }, true},
        {"another picture", [&] { sprite->setTexture(redPath); }, true},
        {"mirrored", [&] { sprite->setFlippedX(true); }, true},
        {"a new text", [&] { label->setString("2"); }, true},
        {"a shape drawn", [&] { shapes->drawDot(Vec2(700, 400), 10, Color4F(1, 1, 0, 1)); }, true},
        {"the shapes cleared", [&] { shapes->clear(); }, true},
        {"the progress moved on", [&] { progress->setPercentage(75); }, true},
        {"a child added", [&] { scene->addChild(Sprite::create(redPath)); }, true},
        {"brought to the front", [&] { sprite->setLocalZOrder(5); }, true},
        {"a child removed", [&] { label->removeFromParent(); }, true},
        {"only tagged", [&] { sprite->setTag(7); }, false},
    };
    for (const Change& change : changes) {
        const uint64_t before = drawn();
        change.apply();
        // A single step, so the change has to be drawn in the very next frame and not some frames
        // later.
        step();
        EXPECT_EQ(drawn() > before, change.shows) << change.name;
        // Five frames have now been stepped since the change, and at most three of them may have
        // been drawn.
        step(4);
        EXPECT_LE(drawn() - before, 3u) << change.name << ": the change and the frames that settle it";
        const uint64_t settled = drawn();
        // With the change settled, five more steps must draw nothing. This also gives the next
        // entry a scene at rest to start from.
        step(5);
        EXPECT_EQ(drawn(), settled) << change.name << ": then nothing more";
    }
}

TEST_F(ContentChangeTest, TheFrameLeftOnScreenShowsTheSceneAsItStands) {
    sprite->setTexture(redPath);
    step(5);
    const Color4B shown = pixel(100, 100);
    EXPECT_EQ(shown.r, 255);
    EXPECT_EQ(shown.g, 0);
    // Samples a grid of 36 rows by 63 columns, 2268 points, over the area where the sprite, the
    // label and the progress timer stand.
    std::vector<Color4B> left;
    for (int y = 60; y <= 340; y += 8)
        for (int x = 60; x <= 560; x += 8) left.push_back(pixel(x, y));
    // Drawn afresh, the scene looks exactly like what was left on the screen.
    Director::getInstance()->setDrawsOnlyChangedFrames(false);
    const uint64_t before = drawn();
    step();
    // Stops the test if the step drew nothing, since the loop below would then compare the old
    // picture with itself.
    ASSERT_EQ(drawn(), before + 1);
    size_t i = 0;
    // The same bounds and steps as the first pass, so left[i] is the colour taken earlier at this
    // very point.
    for (int y = 60; y <= 340; y += 8)
        for (int x = 60; x <= 560; x += 8) EXPECT_TRUE(pixel(x, y) == left[i++]) << x << "," << y;
}
