// Pixel checks on headless frames: mirrored sprites, thick segments, stroked labels, clipping and radial
// progress. Pictures are generated at test time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Label.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "support/HeadlessFixture.h"

using namespace engine;

namespace {
// Each test hangs a few nodes under the running scene, calls step() to produce a frame and
// compares single pixels with expected colours. Positions are in points with y growing upwards,
// and the number passed after two colours is the tolerance. The background is black, so a probe
// that expects BLACK shows that nothing was drawn there. Tests that loop over cases reuse one
// scene, so they remove or clear the old drawing before the next case.
const Color4B BLACK(0, 0, 0, 255);
const Color4B RED(255, 0, 0, 255);
const Color4B BLUE(0, 0, 255, 255);
const Color4B GREEN(0, 255, 0, 255);
const Color4B WHITE(255, 255, 255, 255);
const Color4B YELLOW(255, 255, 0, 255);
}  // namespace

class RenderTest : public HeadlessFixture {
  protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        scene = Scene::create();
        runScene(scene);
    }
    // Writes a picture of `w` x `h` pixels whose left half is `left` and right half `right`.
    std::string picture(const std::string& name, int w, int h, Color4B left, Color4B right) {
        // The cast comes first so that the whole product is computed in size_t rather than int.
        // Rows are packed without padding, four bytes to a pixel.
        std::vector<uint8_t> rgba(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Integer division puts the extra column of an odd width in the right half.
                // Passing the same colour twice gives a plain picture.
                Color4B c = x < w / 2 ? left : right;
                // Byte offset of the pixel: in a picture 20 wide, x = 3 and y = 2 give (2 * 20 +
                // 3) * 4 = 172.
                uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        std::string path = tempDir() + "/" + name;
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed write is only
        // recorded here and the path is returned all the same.
        EXPECT_TRUE(Texture2D::writePNG(path, rgba.data(), w, h));
        return path;
    }
    // A plain pointer that holds no reference, set again by SetUp for each test and used while the
    // scene is running.
    Scene* scene = nullptr;
};

TEST_F(RenderTest, NegativeScaleMirrorsASprite) {
    std::string path = picture("halves.png", 20, 10, RED, BLUE);
    struct Case {
        float scaleX;
        Color4B left, right;
    };
    // The 20 x 10 picture at four times its size covers x 160..240 and y 130..170 around (200,
    // 150). Mirroring happens about the centre, so both cases fill the same area and only the
    // halves change places.
    for (const Case& c : {Case{4.0f, RED, BLUE}, Case{-4.0f, BLUE, RED}}) {
        Sprite* sprite = Sprite::create(path);
        ASSERT_NE(sprite, nullptr);
        sprite->setPosition(200, 150);
        sprite->setScale(c.scaleX, 4.0f);
        scene->addChild(sprite);
        step();
        EXPECT_PRED3(colorNear, pixel(180, 150), c.left, 8) << "scale " << c.scaleX;
        EXPECT_PRED3(colorNear, pixel(220, 150), c.right, 8) << "scale " << c.scaleX;
        // y 175 is 5 points above the top edge at 170, so a sprite scaled too tall would show
        // here.
        EXPECT_PRED3(colorNear, pixel(200, 175), BLACK, 8) << "the sprite is 40 points high";
        sprite->removeFromParent();
    }
}

// The width argument acts as a radius: 10 gives a body covering y 190..210, and each end gets a
// half circle of radius 10.
TEST_F(RenderTest, ThickSegmentHasItsWidthAndRoundCaps) {
    DrawNode* node = DrawNode::create();
    node->drawSegment(Vec2(200, 200), Vec2(400, 200), 10.0f, Color4F::WHITE);
    scene->addChild(node);
    step();
    struct Probe {
        int x, y;
        Color4B expected;
    };
    // The cap probes are distances from an end point: (406, 200) is 6 away and (194, 203) about
    // 6.7, both within 10. (408, 208) is about 11.3 away although each of its offsets is below 10,
    // so only a round cap leaves it black.
    const Probe probes[] = {
        {300, 200, WHITE}, {300, 207, WHITE}, {300, 193, WHITE},
        {300, 213, BLACK}, {300, 187, BLACK}, {406, 200, WHITE},  // the cap reaches beyond the end point
        {194, 203, WHITE}, {408, 208, BLACK},  // but it is round: the square corner stays empty
        {415, 200, BLACK},
    };
    for (const Probe& p : probes)
        EXPECT_PRED3(colorNear, pixel(p.x, p.y), p.expected, 8) << p.x << "," << p.y;
}

TEST_F(RenderTest, OutlinedLabelIsStrokedInItsOutlineColour) {
    for (int outline : {0, 4}) {
        Label* label = Label::createWithTTF("HI", testFont(), 80.0f);
        ASSERT_NE(label, nullptr);
        label->setTextColor(WHITE);
        // Outline 0 leaves the label plain. That case is the control: it must have no red pixel at
        // all.
        if (outline) label->enableOutline(RED, outline);
        label->setPosition(640, 360);
        scene->addChild(label);
        step();
        // The box is in the parent's space. The scene is not moved or scaled here, so its numbers
        // serve directly as pixel positions.
        Rect box = label->getBoundingBox();
        int red = 0, white = 0;
        for (int y = int(box.getMinY()); y < int(box.getMaxY()); ++y)
            for (int x = int(box.getMinX()); x < int(box.getMaxX()); ++x) {
                Color4B c = pixel(x, y);
                // Antialiased edge pixels that are a half-way mix of two colours fall outside the
                // tolerance of 30 and count as neither red nor white.
                if (colorNear(c, RED, 30)) ++red;
                if (colorNear(c, WHITE, 30)) ++white;
            }
        // A lower bound, because the exact ink area depends on how the font is rasterised. It must
        // hold with the outline too: the stroke may not cover the face of the letters.
        EXPECT_GT(white, 500) << "outline " << outline;
        if (outline) {
            EXPECT_GT(red, 300) << "the stroke is drawn";
        } else {
            EXPECT_EQ(red, 0);
        }
        label->removeFromParent();
    }
}

TEST_F(RenderTest, LabelWithFixedDimensionsWrapsAndAligns) {
    Label* label = Label::createWithTTF("one two three four five six", testFont(), 20.0f, Size(120, 200),
                                        TextHAlignment::CENTER, TextVAlignment::TOP);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(120, 200));
    // This label is only measured, never drawn. It proves that the text is wider than 120 and so
    // has to wrap, and that one line is less than 40 high.
    Label* single = Label::createWithTTF("one two three four five six", testFont(), 20.0f);
    EXPECT_GT(single->getContentSize().width, 120.0f);
    EXPECT_LT(single->getContentSize().height, 40.0f);
    // With the anchor at the corner and no position set, the box covers x 0..120 and y 0..200 of
    // the screen.
    label->setAnchorPoint(Vec2::ZERO);
    scene->addChild(label);
    step();
    // Wrapped text fills several rows near the top and leaves the bottom of the box empty.
    auto rowHasInk = [&](int y) {
        for (int x = 0; x < 120; ++x)
            if (pixel(x, y).r > 128) return true;
        return false;
    };
    int inkRows = 0;
    for (int y = 120; y < 200; ++y) inkRows += rowHasInk(y) ? 1 : 0;
    // One line is lower than 40, so more than 40 rows with ink can only come from several lines.
    EXPECT_GT(inkRows, 40);
    // y grows upwards, so these rows are the bottom of the box, which top alignment must leave
    // empty.
    for (int y = 0; y < 40; ++y) EXPECT_FALSE(rowHasInk(y)) << y;
    for (int y = 0; y < 200; ++y) EXPECT_EQ(pixel(121, y).r, 0) << "nothing drawn outside the box, row " << y;
}

TEST_F(RenderTest, ClippingNodeShowsChildrenOnlyInsideTheStencil) {
    for (bool inverted : {false, true}) {
        DrawNode* stencil = DrawNode::create();
        stencil->drawSolidCircle(Vec2(640, 360), 100.0f, 0.0f, 64, Color4F::WHITE);
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setInverted(inverted);
        DrawNode* fill = DrawNode::create();
        fill->drawSolidRect(Vec2(0, 0), Vec2(1280, 720), Color4F(1, 1, 0, 1));
        clip->addChild(fill);
        scene->addChild(clip);
        step();
        // Inverting swaps the two expectations and nothing else; the probes stay the same.
        Color4B inside = inverted ? BLACK : YELLOW, outside = inverted ? YELLOW : BLACK;
        EXPECT_PRED3(colorNear, pixel(640, 360), inside, 8) << "inverted " << inverted;
        EXPECT_PRED3(colorNear, pixel(730, 360), inside, 8);
        EXPECT_PRED3(colorNear, pixel(640, 265), inside, 8);
        // The offsets of 90 and 90 put this point about 127 from the centre, outside the radius of
        // 100 but inside the circle's bounding square. Clipping to a rectangle would fail here.
        EXPECT_PRED3(colorNear, pixel(730, 450), outside, 8) << "corner of the square around the circle";
        EXPECT_PRED3(colorNear, pixel(100, 100), outside, 8);
        if (!inverted) screenshot("clipped-circle.png");
        clip->removeFromParent();
    }
}

TEST_F(RenderTest, SpriteStencilClipsToItsOpaquePixels) {
    // Left half transparent, right half opaque: only the right half of the child shows.
    std::string mask = picture("mask.png", 100, 100, Color4B(255, 255, 255, 0), WHITE);
    ClippingNode* clip = ClippingNode::create(Sprite::create(mask));
    // The stencil now covers x 350..450 and y 250..350, with its opaque half from x 400. The fill
    // below is larger, so every black probe lies where the fill would show without clipping.
    clip->getStencil()->setPosition(400, 300);
    DrawNode* fill = DrawNode::create();
    fill->drawSolidRect(Vec2(300, 200), Vec2(500, 400), Color4F(0, 0, 1, 1));
    clip->addChild(fill);
    scene->addChild(clip);
    step();
    EXPECT_PRED3(colorNear, pixel(430, 300), BLUE, 8);
    EXPECT_PRED3(colorNear, pixel(370, 300), BLACK, 8) << "transparent stencil pixels do not cover";
    EXPECT_PRED3(colorNear, pixel(470, 380), BLACK, 8) << "outside the stencil sprite";
}

TEST_F(RenderTest, BarProgressGrowsFromItsMidpoint) {
    std::string path = picture("bar.png", 100, 20, GREEN, GREEN);
    ProgressTimer* bar = ProgressTimer::create(Sprite::create(path));
    bar->setType(ProgressTimer::Type::BAR);
    // The midpoint is the place the bar grows from: x 0 fixes the left edge. The change rate of
    // (1, 0) then lets the percentage act on the width only, so 30% of 100 points shows x
    // 250..280, between the probes at 275 and 285.
    bar->setMidpoint(Vec2(0.0f, 0.5f));
    bar->setBarChangeRate(Vec2(1.0f, 0.0f));
    bar->setPercentage(30.0f);
    bar->setPosition(300, 300);  // covers x 250..350
    scene->addChild(bar);
    step();
    EXPECT_PRED3(colorNear, pixel(255, 300), GREEN, 8);
    EXPECT_PRED3(colorNear, pixel(275, 300), GREEN, 8);
    EXPECT_PRED3(colorNear, pixel(285, 300), BLACK, 8);
    EXPECT_PRED3(colorNear, pixel(345, 300), BLACK, 8);
}

TEST_F(RenderTest, RadialProgressRevealsClockwiseFromTwelve) {
    std::string path = picture("green.png", 100, 100, GREEN, GREEN);
    struct Case {
        float percentage;
        bool reverse;
        bool topRight, bottomRight, bottomLeft, topLeft;
    };
    // The four flags follow the clockwise sweep, so each further 25% adds the next one. Reversed,
    // the first quarter is the top left instead.
    const Case cases[] = {
        {25.0f, false, true, false, false, false}, {50.0f, false, true, true, false, false},
        {75.0f, false, true, true, true, false},   {100.0f, false, true, true, true, true},
        {25.0f, true, false, false, false, true},  {0.0f, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        ProgressTimer* timer = ProgressTimer::create(Sprite::create(path));
        ASSERT_NE(timer, nullptr);
        timer->setType(ProgressTimer::Type::RADIAL);
        timer->setReverseDirection(c.reverse);
        timer->setPercentage(c.percentage);
        timer->setPosition(300, 300);
        scene->addChild(timer);
        step();
        // The probes lie 30 points from the centre in both directions, in the middle of each
        // quadrant and well away from the edges of the sweep.
        auto shown = [&](int x, int y) { return colorNear(pixel(x, y), GREEN, 8); };
        std::string what = std::to_string(c.percentage) + (c.reverse ? "% reversed" : "%");
        EXPECT_EQ(shown(330, 330), c.topRight) << what;
        EXPECT_EQ(shown(330, 270), c.bottomRight) << what;
        EXPECT_EQ(shown(270, 270), c.bottomLeft) << what;
        EXPECT_EQ(shown(270, 330), c.topLeft) << what;
        if (c.percentage == 25.0f && !c.reverse) screenshot("radial-25.png");
        timer->removeFromParent();
    }
}

TEST_F(RenderTest, OpacityAndTintBlendOverTheBackground) {
    std::string path = picture("white.png", 10, 10, WHITE, WHITE);
    Sprite* sprite = Sprite::create(path);
    sprite->setPosition(50, 50);
    sprite->setColor(Color3B(255, 0, 0));
    sprite->setOpacity(128);
    scene->addChild(sprite);
    step();
    // White tinted red is (255, 0, 0). At opacity 128 over black, 255 * 128 / 255 leaves 128 of
    // red, while the frame itself stays opaque.
    EXPECT_PRED3(colorNear, pixel(50, 50), Color4B(128, 0, 0, 255), 6);
}

TEST_F(RenderTest, ADrawNodeKeptAsAPictureShowsOnlyItsLatestShapes) {
    // Each shape is drawn three frames running (from the third on from its kept picture); each next one
    // is kept in the picture's texture when it fits there and in a larger one when it does not.
    struct Shape {
        Vec2 from, to;
    };
    const Shape shapes[] = {
        {Vec2(100, 100), Vec2(300, 200)},  // 200 x 100
        {Vec2(400, 300), Vec2(450, 340)},  // smaller, elsewhere
        {Vec2(50, 40), Vec2(700, 500)},    // larger than the first
        {Vec2(400, 300), Vec2(450, 340)},
    };
    // Half transparent so that drawing twice would show: one layer over black gives about 128 of
    // red, two would give about 191.
    const Color4F translucentRed(1.0f, 0.0f, 0.0f, 0.5f);
    const Color4B shown(128, 0, 0, 255);
    DrawNode* node = DrawNode::create();
    scene->addChild(node);
    const Shape* previous = nullptr;
    for (const Shape& s : shapes) {
        node->clear();
        node->drawSolidRect(s.from, s.to, translucentRed);
        step(3);
        EXPECT_TRUE(node->isBaked());
        const Vec2 mid = (s.from + s.to) * 0.5f;
        EXPECT_PRED3(colorNear, pixel(int(mid.x), int(mid.y)), shown, 6) << s.from.x << "," << s.from.y;
        // Probes just inside two opposite corners catch a kept picture that is shifted, cut off or
        // stretched, which the centre alone would not.
        EXPECT_PRED3(colorNear, pixel(int(s.from.x) + 2, int(s.from.y) + 2), shown, 6);
        EXPECT_PRED3(colorNear, pixel(int(s.to.x) - 2, int(s.to.y) - 2), shown, 6);
        // For the last shape this is (453, 320), inside the area of the large shape before it, so
        // it also shows that the large shape is gone.
        EXPECT_PRED3(colorNear, pixel(int(s.to.x) + 3, int(mid.y)), BLACK, 6) << "nothing beyond its edge";
        // The old centre is probed only when the two shapes are apart in x, which here is the step
        // from the first to the second.
        if (previous && (previous->to.x < s.from.x || previous->from.x > s.to.x)) {
            const Vec2 old = (previous->from + previous->to) * 0.5f;
            EXPECT_PRED3(colorNear, pixel(int(old.x), int(old.y)), BLACK, 6) << "the shape before is gone";
        }
        previous = &s;
    }
}
