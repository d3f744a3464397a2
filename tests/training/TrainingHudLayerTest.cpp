// The training HUD: the five slots and their marks, the reset button's message, and the player's
// picture with its default.
#include <cmath>
#include <string>

#include "TrainingFixture.h"
#include "config/Resources.h"
#include "engine/input/Button.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "host/HostCodes.h"
#include "training/LevelOne.h"

namespace {

class TrainingHudLayerTest : public TrainingFixture {
  protected:
    TrainingHudLayer* hud = nullptr;
    LevelOne* layer = nullptr;

    void SetUp() override {
        TrainingFixture::SetUp();
        layer = start<LevelOne>(0);
        ASSERT_NE(layer, nullptr);
        hud = layer->hud;
        ASSERT_NE(hud, nullptr);
    }

    /// Drawing order among the HUD's children (all at z 0).
    long indexOf(const engine::Node* node) const {
        const auto& children = hud->getChildren();
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i] == node) return long(i);
        return -1;
    }

    int resets() const {
        int n = 0;
        for (const auto& c : host.calls)
            n += c.name == "sendMessage" && c.code == HostCodes::Notice::RESTART_DRILL;
        return n;
    }
};

TEST_F(TrainingHudLayerTest, FiveEquallySpacedSlotsCentredOnTheStripShowTheMarksAboveTheEmptyOne) {
    const float row = hud->scoreboard->getBoundingBox().size.width * 0.95f;
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(hud->emptyMarks[size_t(i)], nullptr);
        const float x = hud->emptyMarks[size_t(i)]->getPositionX();
        EXPECT_NEAR(x, hud->hudRect.getMidX() + (float(i) - 2.0f) * row / 5, 0.01f) << i;
        EXPECT_EQ(hud->successMarks[size_t(i)]->getPosition(), hud->emptyMarks[size_t(i)]->getPosition());
        // Drawn after (above) the empty mark.
        EXPECT_GT(indexOf(hud->successMarks[size_t(i)]), indexOf(hud->emptyMarks[size_t(i)]));
        EXPECT_GT(indexOf(hud->failureMarks[size_t(i)]), indexOf(hud->successMarks[size_t(i)]));
    }
    layer->addUnitScoreToTrainingBoard(TrainingGameLayerScene::SUCCESS, 2);
    layer->addUnitScoreToTrainingBoard(TrainingGameLayerScene::FAILURE, 4);
    layer->addUnitScoreToTrainingBoard(TrainingGameLayerScene::FAILURE, 5);  // no such slot: ignored
    layer->addUnitScoreToTrainingBoard(TrainingGameLayerScene::SUCCESS, -1);
    EXPECT_EQ(slots(layer), (std::vector<std::string>{"empty", "empty", "success", "empty", "failure"}));
    EXPECT_TRUE(hud->successMarks[2]->isVisible());
    EXPECT_FALSE(hud->failureMarks[2]->isVisible());
}

TEST_F(TrainingHudLayerTest, TheResetButtonSendsItsCodeOncePerCompletedTapAndNothingWhenCancelled) {
    ASSERT_NE(hud->resetButton, nullptr);
    const engine::Vec2 p = hud->resetButton->getPosition();
    EXPECT_LT(p.x, hud->soundOnButton->getPositionX());
    tap(p.x, p.y);
    step();
    EXPECT_EQ(resets(), 1);
    touchDown(p.x, p.y);
    step();
    touchCancel();
    step();
    EXPECT_EQ(resets(), 1);
}

TEST_F(TrainingHudLayerTest, APictureThatCannotBeLoadedShowsTheDefaultPicture) {
    step();
    const engine::Vec2 c = hud->pictureClip->getPosition();
    const engine::Color4B fallback = pixel(int(c.x), int(c.y));
    hud->setPlayerPicture("/no/such/picture.png");
    step();
    EXPECT_PRED3(colorNear, pixel(int(c.x), int(c.y)), fallback, 8);
    hud->setPlayerPicture(Resources::getFieldBackground(1));  // a picture that loads looks different
    step();
    EXPECT_FALSE(colorNear(pixel(int(c.x), int(c.y)), fallback, 8));
}

}  // namespace

// A name too long for the room beside the picture is drawn smaller on one line instead of wrapping
// onto a second line the bar cuts off; a short name keeps the normal size.
TEST_F(TrainingHudLayerTest, ALongNameShrinksOntoOneLine) {
    hud->setPlayerName("Ana");
    ASSERT_NE(hud->nameLabel, nullptr);
    const float normalSize = hud->nameLabel->getFontSize();
    EXPECT_EQ(hud->nameLabel->getShownString(), "Ana");
    EXPECT_EQ(hud->nameLabel->getShownFontSize(), std::round(normalSize));

    hud->setPlayerName("Maximiliano Fernández da Silva Pereira");
    ASSERT_NE(hud->nameLabel, nullptr);
    EXPECT_LT(hud->nameLabel->getShownFontSize(), std::round(normalSize));
    EXPECT_GE(hud->nameLabel->getShownFontSize(), std::floor(normalSize * 0.5f));
    EXPECT_FALSE(hud->nameLabel->getShownString().empty());
    EXPECT_EQ(hud->nameLabel->getShownString().find('\n'), std::string::npos);
}
