// Pictures of a running match for a person to look at, kept under screenshots/ in the build tree: the
// HUD, the goal lettering, the foul and period banners and the goalkeeper-area overlay. Each also checks
// on screen that what it shows is there.
#include <string>

#include "animations/AnimationDrawer.h"
#include "animations/SchedulerAnimation.h"
#include "config/GlobalResources.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Label.h"
#include "hud/MatchHudLayer.h"
#include "support/MatchHarness.h"

namespace {

class MatchLayerScreenshotTest : public MatchHarness {
  protected:
    void SetUp() override {
        MatchHarness::SetUp();
        startMatch();
        stepSeconds(4.0f);  // the first-period banner has gone
    }

    void keep(const std::string& name) {
        const std::string path = keptScreenshot(name);
        ASSERT_TRUE(engine::Director::getInstance()->saveScreenshot(path)) << path;
        std::printf("screenshot: %s\n", path.c_str());
    }

    /// Sum of the three colour channels, a rough brightness.
    int brightness(int x, int y) const {
        const engine::Color4B c = pixel(x, y);
        return c.r + c.g + c.b;
    }
};

TEST_F(MatchLayerScreenshotTest, Hud) {
    layer->hud->setScore(Field::LEFT, 2);
    layer->hud->setScore(Field::RIGHT, 1);
    layer->hud->setMoves(2);
    step();
    keep("hud.png");
    EXPECT_EQ(layer->hud->getLeftScoreText(), "2");
    // The band is drawn over the top 15 % of the screen: the field's green does not show there.
    const engine::Color4B band = pixel(640, 700);
    EXPECT_FALSE(band.g > band.r + 40 && band.g > band.b + 40) << "green in the HUD band";
}

TEST_F(MatchLayerScreenshotTest, GoalLetteringMidAnimation) {
    const engine::Vec2 g = layer->animationDrawer->letters[0]->getPosition();
    const engine::Color4B before = pixel(int(g.x), int(g.y));
    layer->animationDrawer->goalAnimation();
    stepSeconds(1.1f);  // every blue letter in, the yellow copies starting to blink
    keep("goal.png");
    EXPECT_FALSE(colorNear(pixel(int(g.x), int(g.y)), before, 20)) << "the G covers the pitch";
}

TEST_F(MatchLayerScreenshotTest, FoulBanner) {
    const int before = brightness(640, 360);
    layer->animationDrawer->warningAnimation(GlobalResources::getResource(GlobalResources::TEXT_FOUL));
    stepSeconds(0.3f);
    keep("foul.png");
    EXPECT_NE(brightness(640, 360), before);
}

TEST_F(MatchLayerScreenshotTest, PeriodBanner) {
    layer->animationScheduler->scheduleAnimation(ANIMATION_SECOND_PERIOD);
    stepSeconds(1.2f);
    keep("period.png");
    EXPECT_EQ(layer->animationDrawer->textLabel->getString(),
              GlobalResources::getResource(GlobalResources::TEXT_SECOND_PERIOD));
}

TEST_F(MatchLayerScreenshotTest, GoalkeeperOverlay) {
    const engine::Vec2 lit = layer->field->getFieldAreaRect(Field::GOAL_INNER_AREA, Field::LEFT).getCenter();
    const engine::Vec2 dark(640, 150);
    const int litBefore = brightness(int(lit.x) + 20, int(lit.y) + 30);
    const int darkBefore = brightness(int(dark.x), int(dark.y));
    layer->goalKeeperAreaRight->setVisible(true);
    step();
    keep("goalkeeper_overlay.png");
    EXPECT_LT(brightness(int(dark.x), int(dark.y)), darkBefore - 30) << "the rest of the pitch is darkened";
    EXPECT_NEAR(brightness(int(lit.x) + 20, int(lit.y) + 30), litBefore, 6) << "the left small box stays lit";
}

}  // namespace
