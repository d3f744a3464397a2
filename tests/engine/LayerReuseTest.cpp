// Clipping nodes draw through offscreen layers that the renderer keeps and reuses from frame to frame:
// whatever changes between frames (the clipped content or the stencil) must leave nothing behind, even
// where the new drawing's extent covers the old one.
#include <gtest/gtest.h>

#include "engine/node/Scene.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/DrawNode.h"
#include "support/HeadlessFixture.h"

using namespace engine;

namespace {
const Color4B BLACK(0, 0, 0, 255);
const Color4B YELLOW(255, 255, 0, 255);
const Color4B CYAN(0, 255, 255, 255);

// Two squares of half-size `half` at a and b (screen points), replacing what the node drew before.
void drawTwoSquares(DrawNode* node, const Vec2& a, const Vec2& b, float half, const Color4F& colour) {
    node->clear();
    for (const Vec2& c : {a, b}) node->drawSolidRect(c - Vec2(half, half), c + Vec2(half, half), colour);
}
}  // namespace

class LayerReuseTest : public HeadlessFixture {};

TEST_F(LayerReuseTest, ChangedContentOrStencilLeavesNothingInTheNextFrame) {
    struct Case {
        const char* what;
        bool changeStencil;
    };
    const Color4F yellow(1, 1, 0, 1);
    Scene* scene = Scene::create();
    runScene(scene);
    for (const Case& c : {Case{"content changes", false}, Case{"stencil changes", true}}) {
        // The part that changes draws two squares on one diagonal, then on the other: the same extent.
        DrawNode* changing = DrawNode::create();
        drawTwoSquares(changing, Vec2(200, 200), Vec2(600, 500), 50,
                       c.changeStencil ? Color4F::WHITE : yellow);
        DrawNode* whole = DrawNode::create();
        whole->drawSolidRect(Vec2(0, 0), Vec2(1280, 720), c.changeStencil ? yellow : Color4F::WHITE);
        ClippingNode* first = ClippingNode::create(c.changeStencil ? changing : whole);
        first->addChild(c.changeStencil ? whole : changing);
        scene->addChild(first);
        // A second clipping node, so that each frame takes and frees several layers.
        ClippingNode* second = ClippingNode::create(DrawNode::create());
        static_cast<DrawNode*>(second->getStencil())
            ->drawSolidRect(Vec2(920, 420), Vec2(1080, 580), Color4F::WHITE);
        DrawNode* cyan = DrawNode::create();
        cyan->drawSolidRect(Vec2(900, 400), Vec2(1100, 600), Color4F(0, 1, 1, 1));
        second->addChild(cyan);
        scene->addChild(second);
        step();
        EXPECT_PRED3(colorNear, pixel(200, 200), YELLOW, 8) << c.what;
        EXPECT_PRED3(colorNear, pixel(200, 500), BLACK, 8) << c.what;
        EXPECT_PRED3(colorNear, pixel(1000, 500), CYAN, 8) << c.what;

        drawTwoSquares(changing, Vec2(200, 500), Vec2(600, 200), 50,
                       c.changeStencil ? Color4F::WHITE : yellow);
        step();
        EXPECT_PRED3(colorNear, pixel(200, 200), BLACK, 8) << c.what << ": the old squares are gone";
        EXPECT_PRED3(colorNear, pixel(600, 500), BLACK, 8) << c.what << ": the old squares are gone";
        EXPECT_PRED3(colorNear, pixel(200, 500), YELLOW, 8) << c.what << ": the new squares are drawn";
        EXPECT_PRED3(colorNear, pixel(600, 200), YELLOW, 8) << c.what;
        EXPECT_PRED3(colorNear, pixel(1000, 500), CYAN, 8) << c.what;
        EXPECT_PRED3(colorNear, pixel(1000, 590), BLACK, 8) << c.what << ": outside the second stencil";

        scene->removeAllChildren();
        step();
        EXPECT_PRED3(colorNear, pixel(200, 500), BLACK, 8) << c.what;
    }
}
