// The pitch drawn into a headless scene: which pictures and draw nodes it adds, how they tile the border,
// the dotted and dashed markings, and the goalkeeper-area overlay as a player sees it on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/Resources.h"
#include "engine/cache/FileUtils.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/DrawNode.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "field/DrawerUtil.h"
#include "field/Field.h"
#include "support/HeadlessFixture.h"

namespace {

// Draws a Field into a headless scene and checks it from two sides. The structural tests group the
// scene's sprites by picture, compare bounding boxes with the field's rectangles and count
// triangles in draw nodes; the others step a frame and read pixels back. Before the suite runs,
// missing pictures are replaced by flat coloured ones, so the checks rest on geometry and
// brightness rather than on artwork. The bounds start at (0, 0), so field coordinates serve
// directly as screen positions. The last test runs without the fixture and manages the director
// and the asset root itself.
const engine::Size kScreen(1280, 720);
const engine::Rect kBounds(0, 0, 1280, 612);
const std::string kBorderPicture = "sprites/field/backgrounds/bg_2_border.png";

// The size is compared first because s.size() - suffix.size() is unsigned and would wrap for a
// string shorter than the suffix.
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The pictures the field draws. When the generated assets are missing, small flat pictures of these
// sizes (pixels) are made once under a temporary asset root, from screenshots of a tiny headless screen.
struct Picture {
    std::string path;
    int width, height;
};
// The order matters: the colour table in useFixturePicturesIfAssetsAreMissing is indexed in step
// with this list, nine entries in both.
std::vector<Picture> fieldPictures() {
    return {{Resources::getFieldBackground(0), 64, 32},
            {Resources::getFieldBackground(1), 64, 32},
            {Resources::getFieldBackground(2), 48, 32},
            {kBorderPicture, 16, 32},
            {Resources::FIELD_WALL_BOTTOM, 40, 8},
            {Resources::FIELD_WALL_BOTTOM_LEFT, 8, 40},
            {Resources::FIELD_WALL_BOTTOM_LEFT_CORNER, 8, 8},
            {Resources::FIELD_WALL_LOGO, 24, 8},
            {Resources::GOAL, 20, 40}};
}

// Creates and destroys a director for each picture it makes, so it has to run while no test has a
// director of its own in use.
void useFixturePicturesIfAssetsAreMissing() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    bool complete = true;
    // One missing picture is enough to make the whole set, because the asset root is switched as a
    // whole and the new root must hold all nine.
    for (const Picture& p : fieldPictures()) complete = complete && files->isFileExist(p.path);
    if (complete) return;

    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / "flick-field-fixture-pictures";
    const engine::Color4F colours[] = {
        {0.2f, 0.55f, 0.25f, 1}, {0.1f, 0.35f, 0.15f, 1}, {0.4f, 0.7f, 0.3f, 1},
        {0.3f, 0.3f, 0.35f, 1},  {0.5f, 0.1f, 0.1f, 1},   {0.45f, 0.1f, 0.1f, 1},
        {0.2f, 0.2f, 0.2f, 1},   {0.9f, 0.8f, 0.1f, 1},   {0.85f, 0.85f, 0.9f, 1}};
    int i = 0;
    for (const Picture& p : fieldPictures()) {
        // Asked for inside the loop because the instance is destroyed at the end of a pass; the
        // next picture needs a new one with a screen of its own size.
        engine::Director* director = engine::Director::getInstance();
        ASSERT_TRUE(
            director->setBackend(std::make_unique<engine::HeadlessBackend>(engine::Size(p.width, p.height))));
        engine::Scene* scene = engine::Scene::create();
        engine::DrawNode* fill = engine::DrawNode::create();
        // The rectangle covers the whole screen, so the screenshot comes out as a flat picture of
        // exactly width x height pixels.
        fill->drawSolidRect(engine::Vec2(0, 0), engine::Vec2(p.width, p.height), colours[i++]);
        scene->addChild(fill);
        director->runWithScene(scene);
        // The screenshot takes what has been drawn, so one frame has to run first.
        director->stepFrame();
        const std::filesystem::path file = root / p.path;
        // The asset paths contain folders, and these must exist before the file can be written.
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(director->saveScreenshot(file.string())) << file;
        engine::Director::destroyInstance();
    }
    // Done last: if an assertion above fails, the function returns early and the asset root stays
    // as it was.
    files->setAssetRoot(root.string());
}

// A headless director at 1280 x 720 running one scene; the field is drawn straight into the scene.
class FieldDrawingTest : public HeadlessFixture {
  protected:
    // googletest calls this once, before the first test of the suite, so the pictures are in place
    // when SetUp looks for them.
    static void SetUpTestSuite() { useFixturePicturesIfAssetsAreMissing(); }

    void SetUp() override {
        HeadlessFixture::SetUp();
        scene = engine::Scene::create();
        runScene(scene);
        // Stops here with the path of a picture that cannot be found, instead of letting a sprite
        // count fail later without saying why.
        for (const Picture& p : fieldPictures())
            ASSERT_TRUE(engine::FileUtils::getInstance()->isFileExist(p.path)) << p.path;
    }

    // The scene's sprites grouped by the asset path of their picture.
    std::map<std::string, std::vector<engine::Sprite*>> spritesByPicture() const {
        const std::string pictures[] = {Resources::getFieldBackground(0),
                                        Resources::getFieldBackground(1),
                                        Resources::getFieldBackground(2),
                                        kBorderPicture,
                                        Resources::FIELD_WALL_BOTTOM,
                                        Resources::FIELD_WALL_BOTTOM_LEFT,
                                        Resources::FIELD_WALL_BOTTOM_LEFT_CORNER,
                                        Resources::FIELD_WALL_LOGO,
                                        Resources::GOAL};
        std::map<std::string, std::vector<engine::Sprite*>> out;
        for (engine::Node* child : scene->getChildren()) {
            // Draw nodes are children of the same scene; the cast gives null for them and they are
            // skipped.
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            if (!sprite) continue;
            // A sprite whose picture is not in the list keeps this key, so a test can require that
            // there are none.
            std::string key = "unknown";
            // Matches on the end of the path, so a texture path with the asset root in front of it
            // still fits.
            for (const std::string& p : pictures)
                if (sprite->getTexture() && endsWith(sprite->getTexture()->getPath(), p)) key = p;
            // Sprites stay in the order of the scene's children within a group; the border test
            // relies on this to find the left one first.
            out[key].push_back(sprite);
        }
        return out;
    }

    // Looks at direct children of the scene, as spritesByPicture does, so the two together account
    // for what the field adds.
    std::vector<engine::DrawNode*> drawNodes() const {
        std::vector<engine::DrawNode*> out;
        for (engine::Node* child : scene->getChildren())
            if (auto* node = dynamic_cast<engine::DrawNode*>(child)) out.push_back(node);
        return out;
    }

    // The cast drops the fraction, so x = 315.721 reads pixel column 315.
    engine::Color4B pixelAt(float x, float y) const { return pixel(int(x), int(y)); }

    engine::Scene* scene = nullptr;
};

TEST_F(FieldDrawingTest, PitchAddsBackgroundWallsLogosGoalsAndMarkings) {
    for (int theme : {0, 1, 2}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        // Without this the sprites of the previous theme would be counted again.
        scene->removeAllChildren();
        const Field field(kBounds, theme, Field::DEFAULT_MARKS);
        field.draw(scene);
        auto sprites = spritesByPicture();
        EXPECT_EQ(sprites[Resources::getFieldBackground(theme)].size(), 1u);
        // Theme 2 is the one that adds the two border pictures.
        EXPECT_EQ(sprites[kBorderPicture].size(), theme == 2 ? 2u : 0u);
        EXPECT_EQ(sprites[Resources::FIELD_WALL_BOTTOM].size(), 2u);
        EXPECT_EQ(sprites[Resources::FIELD_WALL_BOTTOM_LEFT].size(), 4u);
        EXPECT_EQ(sprites[Resources::FIELD_WALL_BOTTOM_LEFT_CORNER].size(), 4u);
        EXPECT_EQ(sprites[Resources::FIELD_WALL_LOGO].size(), 10u);
        EXPECT_EQ(sprites[Resources::GOAL].size(), 2u);
        // count does not insert a key, unlike the [] used above, which adds an empty group for a
        // picture that was not drawn.
        EXPECT_EQ(sprites.count("unknown"), 0u);
        // One node for lines, spot, boxes and marks; the centre circle; four corner arcs; two box arcs.
        EXPECT_EQ(drawNodes().size(), 8u);
        // Theme 0 has 1 background, 2 long walls, 4 side segments, 4 corners, 10 logos and 2
        // goals, which makes 23 sprites; with 8 draw nodes that is 31. The two borders of theme 2
        // bring it to 33.
        EXPECT_EQ(scene->getChildrenCount(), theme == 2 ? 33u : 31u);
    }
}

TEST_F(FieldDrawingTest, WallPicturesTileTheBorderExactly) {
    const Field field(kBounds, 0, Field::DEFAULT_MARKS);
    field.draw(scene);
    auto sprites = spritesByPicture();
    const engine::Rect& f = field.fieldRect;
    const engine::Rect& p = field.playArea;
    const float t = field.wallThickness;
    constexpr float eps = 0.01f;

    // Long walls run between the corner blocks: top one mirrored vertically.
    int mirroredLong = 0;
    // Both long walls use the same picture, so the sign of the vertical scale tells the top one
    // from the bottom one.
    for (engine::Sprite* wall : sprites[Resources::FIELD_WALL_BOTTOM]) {
        const engine::Rect box = wall->getBoundingBox();
        EXPECT_NEAR(box.getMinX(), f.getMinX() + t, eps);
        EXPECT_NEAR(box.getMaxX(), f.getMaxX() - t, eps);
        EXPECT_NEAR(box.size.height, t, eps);
        if (wall->getScaleY() < 0) {
            ++mirroredLong;
            EXPECT_NEAR(box.getMaxY(), f.getMaxY(), eps);
        } else {
            // The bounds begin at y = 0, so the bottom wall starts there.
            EXPECT_NEAR(box.getMinY(), 0, eps);
        }
    }
    // Exactly one mirrored wall; two walls on the same edge would pass the checks inside the loop.
    EXPECT_EQ(mirroredLong, 1);

    // Side segments reach from the corners to the goal mouths.
    const engine::Rect& goal = field.goalRect[Field::LEFT];
    // The four segments share one picture drawn for the lower left. Each is sorted by its midpoint
    // into left or right and upper or lower, and that decides which edges it must touch and which
    // way it is mirrored.
    for (engine::Sprite* side : sprites[Resources::FIELD_WALL_BOTTOM_LEFT]) {
        const engine::Rect box = side->getBoundingBox();
        EXPECT_NEAR(box.size.width, t, eps);
        const bool left = box.getMidX() < p.getMidX();
        // The inner edge of the segment lies on the border of the play area: its right edge on the
        // left side, its left edge on the right side.
        EXPECT_NEAR(left ? box.getMaxX() : box.getMinX(), left ? p.getMinX() : p.getMaxX(), eps);
        EXPECT_EQ(side->getScaleX() < 0, !left) << "right segments are mirrored horizontally";
        const bool upper = box.getMidY() > p.getMidY();
        EXPECT_EQ(side->getScaleY() < 0, upper) << "upper segments are mirrored vertically";
        if (upper) {
            EXPECT_NEAR(box.getMaxY(), p.getMaxY(), eps);
            // The left goal's height range is used for the right side too, so this also requires
            // both goal mouths to sit at the same height.
            EXPECT_NEAR(box.getMinY(), goal.getMaxY(), eps);
        } else {
            EXPECT_NEAR(box.getMinY(), p.getMinY(), eps);
            EXPECT_NEAR(box.getMaxY(), goal.getMinY(), eps);
        }
    }

    // Corner blocks fill the t x t squares of the pitch's corners.
    for (engine::Sprite* corner : sprites[Resources::FIELD_WALL_BOTTOM_LEFT_CORNER]) {
        // The same sorting by midpoint, but a corner block is measured against the outer rectangle
        // fieldRect, not the play area.
        const engine::Rect box = corner->getBoundingBox();
        EXPECT_NEAR(box.size.width, t, eps);
        EXPECT_NEAR(box.size.height, t, eps);
        const bool left = box.getMidX() < p.getMidX();
        const bool top = box.getMidY() > p.getMidY();
        EXPECT_NEAR(left ? box.getMinX() : box.getMaxX(), left ? f.getMinX() : f.getMaxX(), eps);
        EXPECT_NEAR(top ? box.getMaxY() : box.getMinY(), top ? f.getMaxY() : f.getMinY(), eps);
        EXPECT_EQ(corner->getScaleX() < 0, !left);
        EXPECT_EQ(corner->getScaleY() < 0, top);
    }

    // Logos: five on each long wall, the row flush with the play area at both ends.
    float minX = 1e9f, maxX = -1e9f;
    int onTop = 0;
    // minX and maxX are gathered over both rows, so they describe the outermost logos of the two
    // walls together.
    for (engine::Sprite* logo : sprites[Resources::FIELD_WALL_LOGO]) {
        const engine::Rect box = logo->getBoundingBox();
        minX = std::min(minX, box.getMinX());
        maxX = std::max(maxX, box.getMaxX());
        EXPECT_NEAR(box.size.height, 0.6f * t, eps);
        // Unlike the wall pictures, logos are not mirrored, so they read the right way round on
        // the top wall as well.
        EXPECT_GT(logo->getScaleX(), 0);
        EXPECT_GT(logo->getScaleY(), 0);
        if (box.getMidY() > p.getMidY()) ++onTop;
    }
    EXPECT_NEAR(minX, p.getMinX(), eps);
    EXPECT_NEAR(maxX, p.getMaxX(), eps);
    EXPECT_EQ(onTop, 5);

    // Goals cover their rectangles, the left one mirrored, both above everything that moves.
    for (engine::Sprite* g : sprites[Resources::GOAL]) {
        // The node's position decides which goal it is compared with; a goal placed on the wrong
        // side would miss the rectangle or leave the mirroring check wrong.
        const bool left = g->getPositionX() < p.getMidX();
        const engine::Rect& r = field.goalRect[left ? Field::LEFT : Field::RIGHT];
        const engine::Rect box = g->getBoundingBox();
        EXPECT_NEAR(box.getMinX(), r.getMinX(), eps);
        EXPECT_NEAR(box.getMaxX(), r.getMaxX(), eps);
        EXPECT_NEAR(box.getMinY(), r.getMinY(), eps);
        EXPECT_NEAR(box.getMaxY(), r.getMaxY(), eps);
        EXPECT_EQ(g->getScaleX() < 0, left);
        EXPECT_EQ(g->getLocalZOrder(), left ? 200 : 201);
    }
}

TEST_F(FieldDrawingTest, BackgroundCoversTheStripOrThePlayAreaBetweenBorders) {
    for (int theme : {1, 2}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        scene->removeAllChildren();
        const Field field(kBounds, theme, Field::DEFAULT_MARKS);
        // Calls addBackground alone, so the scene holds the background and its borders and nothing
        // drawn later. That is what lets the check on the last child work.
        field.addBackground(scene);
        auto sprites = spritesByPicture();
        ASSERT_EQ(sprites[Resources::getFieldBackground(theme)].size(), 1u);
        const engine::Rect bg = sprites[Resources::getFieldBackground(theme)][0]->getBoundingBox();
        EXPECT_NEAR(bg.getMinY(), 0, 0.01f);
        EXPECT_NEAR(bg.getMaxY(), 612, 0.01f);
        if (theme == 2) {
            // In theme 2 the background spans the play area and the borders fill the rest of the
            // 1280 points; in theme 1 one picture covers the full width.
            EXPECT_NEAR(bg.getMinX(), field.playArea.getMinX(), 0.01f);
            EXPECT_NEAR(bg.getMaxX(), field.playArea.getMaxX(), 0.01f);
            ASSERT_EQ(sprites[kBorderPicture].size(), 2u);
            // Entry 0 is the left border and entry 1 the right, because the field adds them in
            // that order.
            const engine::Rect l = sprites[kBorderPicture][0]->getBoundingBox();
            const engine::Rect r = sprites[kBorderPicture][1]->getBoundingBox();
            EXPECT_NEAR(l.getMinX(), 0, 0.01f);
            EXPECT_NEAR(l.getMaxX(), field.playArea.getMinX(), 0.01f);
            EXPECT_NEAR(r.getMinX(), field.playArea.getMaxX(), 0.01f);
            EXPECT_NEAR(r.getMaxX(), 1280, 0.01f);
            EXPECT_NEAR(l.size.height, 612, 0.01f);
            // The background goes on after (so above) its borders.
            EXPECT_EQ(scene->getChildren().back(), sprites[Resources::getFieldBackground(theme)][0]);
        } else {
            EXPECT_NEAR(bg.getMinX(), 0, 0.01f);
            EXPECT_NEAR(bg.getMaxX(), 1280, 0.01f);
            EXPECT_EQ(sprites[kBorderPicture].size(), 0u);
        }
    }
}

TEST_F(FieldDrawingTest, CirclesAreChainsOfDotsAndTheDashedLineHasSixteenDashes) {
    const engine::Color4F white(1, 1, 1, 1);
    engine::DrawNode* oneDot = engine::DrawNode::create();
    // One dot and one segment are measured first, so the counts below are given in dots and
    // segments and hold however many triangles a shape takes.
    oneDot->drawDot(engine::Vec2(0, 0), 1.5f, white);
    engine::DrawNode* oneSegment = engine::DrawNode::create();
    oneSegment->drawSegment(engine::Vec2(0, 0), engine::Vec2(0, 10), 1.5f, white);
    const size_t dot = oneDot->getTriangleCount();
    const size_t segment = oneSegment->getTriangleCount();
    ASSERT_GT(dot, 0u);
    ASSERT_GT(segment, 0u);

    struct Case {
        float from, to;
        // The number of 0.01 steps that fit, plus one for the start. A full circle gives 6.283 /
        // 0.01 = 628.3, so steps 0 to 628 and 629 dots; a quarter gives 157.08 and so 158; the
        // last case spans PI, 314.16 steps and 315 dots.
        size_t dots;
    };
    // One dot every 0.01 rad, both ends included.
    const Case cases[] = {{0, 2 * engine::PI, 629},
                          {0, engine::PI / 2, 158},
                          {engine::PI, 1.5f * engine::PI, 158},
                          {1.5f * engine::PI, 2.5f * engine::PI, 315}};
    for (const Case& c : cases) {
        engine::DrawNode* circle = engine::DrawNode::create();
        // The radius does not affect the number of dots, because they are spaced by angle and not
        // by distance.
        DrawerUtil::createCircle(circle, 85, c.from, c.to, white);
        EXPECT_EQ(circle->getTriangleCount(), c.dots * dot) << c.from << ".." << c.to;
    }

    // drawArc places the node at the centre; createCircle leaves it where the caller put it.
    engine::DrawNode* arc = engine::DrawNode::create();
    DrawerUtil::drawArc(arc, 12.76f, 0, engine::PI / 2, 214.66f, 24.48f, white);
    EXPECT_FLOAT_EQ(arc->getPositionX(), 214.66f);
    EXPECT_FLOAT_EQ(arc->getPositionY(), 24.48f);

    const Field field(kBounds, 0, Field::DEFAULT_MARKS);
    engine::DrawNode* dashed = engine::DrawNode::create();
    // The flag selects the style: false draws sixteen dashes, true one unbroken segment.
    field.drawMiddleLine(dashed, field.playArea, false, white);
    EXPECT_EQ(dashed->getTriangleCount(), 16 * segment);
    engine::DrawNode* solid = engine::DrawNode::create();
    field.drawMiddleLine(solid, field.playArea, true, white);
    EXPECT_EQ(solid->getTriangleCount(), segment);
    engine::DrawNode* perimeter = engine::DrawNode::create();
    field.drawPerimeterLines(perimeter, field.playArea, white);
    EXPECT_EQ(perimeter->getTriangleCount(), 4 * segment);
    engine::DrawNode* goals = engine::DrawNode::create();
    field.drawMarksGrassGoals(goals, white, 8.507f);
    // The ball marks have a larger radius than the dots above, so their triangle count is measured
    // separately.
    const size_t markDot = [&] {
        engine::DrawNode* n = engine::DrawNode::create();
        n->drawDot(engine::Vec2(0, 0), 8.507f, white);
        return n->getTriangleCount();
    }();
    // Twelve straight lines and two ball marks, one for either half of the pitch.
    EXPECT_EQ(goals->getTriangleCount(), 12 * segment + 2 * markDot);
}

TEST_F(FieldDrawingTest, DashedMiddleLineIsFadedOnScreenAndTheSolidOneIsWhite) {
    // The solid line shows full white, the dashed one 40 % white over the empty screen, with gaps.
    const Field field(kBounds, 0, Field::DEFAULT_MARKS);
    // Draws the scene while it is still empty, so that the colour behind the dashes is known
    // before anything covers it.
    engine::Director::getInstance()->stepFrame();
    const int empty = pixelAt(960, 5).r;
    // Two half-screen areas put the solid line at x = 320 and the dashed one at x = 960, so both
    // styles can be read from one frame.
    const engine::Rect left(0, 0, 640, 612), right(640, 0, 640, 612);
    engine::DrawNode* node = engine::DrawNode::create();
    field.drawMiddleLine(node, left, true, engine::Color4F(1, 1, 1, 1));
    field.drawMiddleLine(node, right, false, engine::Color4F(1, 1, 1, 1));
    scene->addChild(node);
    engine::Director::getInstance()->stepFrame();
    EXPECT_GT(pixelAt(320, 300).r, 240);
    // One dash and its gap take 612 / 16 = 38.25 points.
    const float step = 612.0f / 16;
    int lit = 0, gaps = 0;
    for (int i = 0; i < 16; ++i) {
        // The middle of a period lies in a dash, while a point just after the start of the period
        // lies in a gap. For i = 0 the two probes are at y = 19.125 and y = 1.
        const engine::Color4B inDash = pixelAt(960, step * (i + 0.5f));
        const engine::Color4B inGap = pixelAt(960, step * i + 1);
        // 40 % white mixed over the background: with an empty value of 0 this expects 0.4 * 255 =
        // 102.
        EXPECT_NEAR(inDash.r, empty + 0.4f * (255 - empty), 6) << "dash " << i;
        // The comparison adds 0 or 1. The limits of +60 for a dash and +10 for a gap leave a space
        // between them, so a half-lit pixel counts as neither.
        lit += inDash.r > empty + 60;
        gaps += inGap.r < empty + 10;
    }
    EXPECT_EQ(lit, 16);
    EXPECT_EQ(gaps, 16);
}

TEST_F(FieldDrawingTest, OverlayLeavesOnlyTheOtherSmallBoxLit) {
    const Field field(kBounds, 0, Field::DEFAULT_MARKS);
    field.draw(scene);
    engine::Director* director = engine::Director::getInstance();
    // This frame has no overlay; the brightness read from it is the reference for both passes
    // below.
    director->stepFrame();
    const engine::Rect& l = field.innerAreaRect[Field::LEFT];
    const engine::Rect& r = field.innerAreaRect[Field::RIGHT];
    // Probe points: inside each small box, and in each darkened band around them.
    const engine::Vec2 inLeft(l.getMidX() + 10, l.getMidY() + 40),
        inRight(r.getMidX() - 10, r.getMidY() + 40);
    // Left of the boxes, right of them, below, above, and between the two small boxes. These
    // points have to be dark whichever box is left lit.
    const engine::Vec2 bands[] = {{100, 306},
                                  {1200, 306},
                                  {600, l.getMinY() / 2},
                                  {600, l.getMaxY() + l.getMinY() / 2},
                                  {l.getMaxX() + 200, l.getMidY() + 40}};
    // Sum of the three colour channels, from 0 for black to 765 for white.
    auto brightness = [this](const engine::Vec2& p) {
        const engine::Color4B c = pixelAt(p.x, p.y);
        return int(c.r) + c.g + c.b;
    };
    const int litLeft = brightness(inLeft), litRight = brightness(inRight);
    std::vector<int> litBands;
    for (const engine::Vec2& b : bands) litBands.push_back(brightness(b));

    for (Field::Side side : {Field::RIGHT, Field::LEFT}) {
        SCOPED_TRACE(side == Field::RIGHT ? "overlay for RIGHT" : "overlay for LEFT");
        engine::DrawNode* overlay = engine::DrawNode::create(2);
        field.drawGoalKeeperArea(overlay, side);
        // Order 9 is below the goals at 200 and 201, so the goal pictures are drawn over the
        // overlay.
        scene->addChild(overlay, 9);
        director->stepFrame();
        // The side passed to drawGoalKeeperArea is the one that gets darkened; the box on the
        // other side stays lit.
        const bool leftLit = side == Field::RIGHT;
        // 170/255 black over the picture keeps about a third of its brightness.
        const int left = brightness(inLeft), right = brightness(inRight);
        if (leftLit) {
            EXPECT_NEAR(left, litLeft, 3);
            // What remains is 85/255, a third: a brightness of 300 falls to about 100, well under
            // the limit of 150.
            EXPECT_LT(right, litRight / 2);
        } else {
            EXPECT_NEAR(right, litRight, 3);
            EXPECT_LT(left, litLeft / 2);
        }
        for (size_t i = 0; i < litBands.size(); ++i)
            EXPECT_LT(brightness(bands[i]), litBands[i] / 2 + 2) << i;
        // Without the environment variable getenv returns null and no picture is written.
        if (const char* dir = std::getenv("FLICK_FIELD_SCREENSHOTS"))
            director->saveScreenshot(std::string(dir) +
                                     (leftLit ? "/overlay_left_lit.png" : "/overlay_right_lit.png"));
        // Left in place, this overlay would darken the next one's lit box and break the comparison
        // with the reference.
        overlay->removeFromParent();
    }
}

TEST_F(FieldDrawingTest, MarkingsSitWhereTheWorkedExamplePutsThem) {
    // Markings alone on the empty screen. Radii for 1280 x 612: spot and ball marks 8.507, centre circle
    // 85.068 (dots at 1.01 x), corner arcs 12.760 and box arcs 49.339 (dots at 1.02 x); left mark at
    // x = 315.721. Dots and lines are 1.5 points in radius, so a probe on the nominal curve is lit and
    // probes 4 points to either side are not.
    const Field field(kBounds, 0, Field::DEFAULT_MARKS);
    // Draws the markings without background, walls or goals, so a bright pixel can come from a
    // line or dot alone.
    field.drawMarksGrass(scene);
    step(1);
    const engine::Vec2 centre(640, 306);
    struct Probe {
        std::string what;
        engine::Vec2 at;
        bool lit;
    };
    // The radii on which the dots really sit: 85.919, 13.015 and 50.326. The 1 to 2 % above the
    // nominal radius is enough to matter for the large circle, where dots are 1.5 points in
    // radius.
    const float circle = 1.01f * 85.068f, corner = 1.02f * 12.760f, boxArc = 1.02f * 49.339f;
    // Cosine and sine of 45 degrees, used to reach the middle of a quarter arc from its corner.
    const float diag = std::sqrt(0.5f);
    // Centres of two corner arcs. They are 850.68 points apart in x, and the centre circle's
    // radius of 85.068 is a tenth of that.
    const engine::Vec2 bottomLeft(214.66f, 24.48f), topRight(1065.34f, 587.52f);
    // Probes come in groups: one on the curve must be lit, and neighbours just inside or outside
    // must be dark, which fixes both the radius and the line width. Right-hand positions mirror
    // the left ones about x = 640, so the right mark is at 1280 - 315.721 = 964.279. The factors
    // 0.866 and 0.5 are the cosine and sine of 30 degrees; the right arc is probed at that angle
    // on both sides of its centre, to show which way it bulges.
    const Probe probes[] = {
        {"centre spot", {640 + 8.507f - 1, 306}, true},
        {"beyond the centre spot", {640 + 8.507f + 2, 306}, false},
        {"centre circle", {centre.x + circle, 306}, true},
        {"inside the centre circle", {centre.x + circle - 4, 306}, false},
        {"outside the centre circle", {centre.x + circle + 4, 306}, false},
        {"centre circle at 45 degrees", {centre.x + circle * diag, 306 + circle * diag}, true},
        {"left ball mark", {315.721f, 306}, true},
        {"left ball mark edge", {315.721f + 8.507f - 1, 306}, true},
        {"beyond the left ball mark", {315.721f + 8.507f + 2, 306}, false},
        {"right ball mark", {1280 - 315.721f, 306}, true},
        {"bottom-left corner arc", {bottomLeft.x + corner * diag, bottomLeft.y + corner * diag}, true},
        {"inside the bottom-left corner arc",
         {bottomLeft.x + (corner - 4) * diag, bottomLeft.y + (corner - 4) * diag},
         false},
        {"top-right corner arc", {topRight.x - corner * diag, topRight.y - corner * diag}, true},
        {"left box arc", {367.782f + boxArc, 306}, true},
        {"inside the left box arc", {367.782f + boxArc - 4, 306}, false},
        {"right box arc", {912.218f - boxArc, 306}, true},
        {"right box arc does not bulge into the box",
         {912.218f + boxArc * 0.866f, 306 + boxArc * 0.5f},
         false},
        {"right box arc at 30 degrees", {912.218f - boxArc * 0.866f, 306 + boxArc * 0.5f}, true},
    };
    for (const Probe& p : probes) {
        const engine::Color4B c = pixelAt(p.at.x, p.at.y);
        // Compares both ways: a dark probe that turns out lit fails just like a lit one that is
        // dark. A pixel counts as lit when all three channels are above 200.
        EXPECT_EQ(c.r > 200 && c.g > 200 && c.b > 200, p.lit) << p.what << " at " << p.at.x << "," << p.at.y;
    }
}

TEST_F(FieldDrawingTest, ScreenshotsOfEachTheme) {
    // Written only when asked (FLICK_FIELD_SCREENSHOTS=dir), for a person to look at; the checks are the
    // markings' pixels, which must be white on every theme.
    for (int theme : {0, 1, 2}) {
        SCOPED_TRACE("theme " + std::to_string(theme));
        scene->removeAllChildren();
        const Field field(kBounds, theme, Field::DEFAULT_MARKS);
        // The complete pitch is drawn here, so the pixels also show that the markings lie above
        // the background picture.
        field.draw(scene);
        engine::Director::getInstance()->stepFrame();
        const engine::Rect& p = field.playArea;
        // 150 points above the middle is outside the centre circle of about 86, so this pixel
        // belongs to the halfway line alone.
        const engine::Color4B halfway = pixelAt(p.getMidX(), p.getMidY() + 150);
        const engine::Color4B spot = pixelAt(p.getMidX(), p.getMidY());
        const engine::Color4B mark = pixelAt(315.721f, 306);
        for (const engine::Color4B& c : {halfway, spot, mark}) {
            EXPECT_GT(c.r, 230);
            EXPECT_GT(c.g, 230);
            EXPECT_GT(c.b, 230);
        }
        // Grass between the lines is not white.
        const engine::Color4B grass = pixelAt(p.getMidX() + 200, p.getMidY() + 150);
        // White would sum to 765, so a total under 600 means no marking covers this point.
        EXPECT_LT(int(grass.r) + grass.g + grass.b, 600);
        if (const char* dir = std::getenv("FLICK_FIELD_SCREENSHOTS"))
            engine::Director::getInstance()->saveScreenshot(std::string(dir) + "/field_theme_" +
                                                            std::to_string(theme) + ".png");
    }
}

// Uses TEST rather than TEST_F, so there is no fixture: the director is set up and destroyed by
// hand, and no step has made sure that the pictures exist.
TEST(FieldDrawingWithoutPictures, MissingPicturesAreSkippedAndMarkingsStillDrawn) {
    engine::Director* director = engine::Director::getInstance();
    ASSERT_TRUE(director->setBackend(std::make_unique<engine::HeadlessBackend>(kScreen)));
    // FileUtils is a shared instance, so the root is remembered here and put back at the end;
    // otherwise tests that run later would not find their pictures.
    const std::string assetRoot = engine::FileUtils::getInstance()->getAssetRoot();
    engine::FileUtils::getInstance()->setAssetRoot("/nonexistent-flick-assets");
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    // Theme 2 asks for the most pictures, the borders included, so it covers the largest number of
    // failed loads.
    const Field field(kBounds, 2, Field::DEFAULT_MARKS);
    field.draw(scene);
    // The same eight draw nodes as on a complete pitch, and no sprite: a picture that cannot be
    // loaded adds no child to the scene.
    EXPECT_EQ(scene->getChildrenCount(), 8u);
    // A caller of addSprite has to expect null when the picture is missing.
    EXPECT_EQ(DrawerUtil::addSprite(scene, Resources::GOAL, 1, 1, 0, 0), nullptr);
    // Runs a frame to show that the scene can be drawn without its sprites.
    director->stepFrame();
    engine::Director::destroyInstance();
    engine::FileUtils::getInstance()->setAssetRoot(assetRoot);
}

}  // namespace
