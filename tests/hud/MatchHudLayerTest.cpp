// The match HUD on a 1280 x 720 screen: clock text, sound switch, pause button, button sizes, turn
// timers, the half-time swap and the player pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "config/Resources.h"
#include "engine/audio/AudioEngine.h"
#include "engine/cache/TextureCache.h"
#include "engine/input/Button.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Label.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/Sprite.h"
#include "hud/MatchHudLayer.h"
#include "support/HeadlessFixture.h"
#include "support/RecordingHost.h"

namespace {

// Each test gets a new HUD drawn into a 108 point band along the top of the 1280 x 720 window,
// told to show three moves and running in its own scene. The tests act on it through its setters
// or through touches, then read the result from its text getters, its public nodes, the audio
// engine and the calls the recording host has kept. The audio engine is one shared object that
// outlives a test, so SetUp puts its volumes back before the HUD is built. Sides are named by
// Field::LEFT and Field::RIGHT, which mean halves of the screen and not players; the swap tests
// depend on that difference.
class MatchHudLayerTest : public HeadlessFixture {
  protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        // The volumes have to be set before create() and draw(): a HUD built while the effects
        // volume is 0 shows its sound switch as off, and a test that left the engine silent would
        // change the start of the next one.
        engine::AudioEngine::getInstance()->setEffectsVolume(Resources::MAX_EFFECT_VOLUME);
        engine::AudioEngine::getInstance()->setBackgroundMusicVolume(Resources::MAX_MUSIC_VOLUME);
        scene = engine::Scene::create();
        hud = MatchHudLayer::create();
        ASSERT_NE(hud, nullptr);
        // The layout comes from this band, and the 3 is the number of moves shown until setMoves()
        // is called. Drawing comes before the layer joins the scene.
        hud->draw(band, 3);
        scene->addChild(hud);
        runScene(scene);
    }

    /// Presses and releases at the node's centre (screen points), one frame each.
    void tapOn(const engine::Node* node) {
        // The centre goes to tap() without any conversion, so the node's box must already be in
        // screen points.
        const engine::Vec2 centre = node->getBoundingBox().getCenter();
        tap(centre.x, centre.y);
    }

    // Returns copies in the order the calls were made, so index 0 is the earliest; the result is
    // empty when the host got no call of that name.
    std::vector<RecordingHost::Call> callsNamed(const std::string& name) const {
        std::vector<RecordingHost::Call> out;
        for (const auto& call : host.calls)
            if (call.name == name) out.push_back(call);
        return out;
    }

    // The y axis points up: 612 + 108 = 720 is the top edge of the screen, and the middle of the
    // band is at 612 + 54 = 666.
    const engine::Rect band{0, 612, 1280, 108};
    RecordingHost host;
    // The fixture never deletes these two raw pointers: the HUD becomes a child of the scene, and
    // the scene is handed to runScene().
    engine::Scene* scene = nullptr;
    MatchHudLayer* hud = nullptr;
};

TEST_F(MatchHudLayerTest, ClockShowsMinutesAndTwoDigitSecondsAndNegativeTimesAsZero) {
    struct Case {
        int seconds;
        const char* shown;
    };
    // Seconds are padded to two digits but minutes are not: 75 is 1 * 60 + 15, shown as "1:15".
    // Minutes do not roll over into hours, so 3600 reads "60:00".
    const Case cases[] = {{-5, "0:00"}, {0, "0:00"},    {59, "0:59"},
                          {75, "1:15"}, {600, "10:00"}, {3600, "60:00"}};
    // The clock has a text before the first setTime().
    EXPECT_EQ(hud->getTimeText(), "0:00");
    for (const Case& c : cases) {
        hud->setTime(c.seconds);
        EXPECT_EQ(hud->getTimeText(), c.shown) << c.seconds << " s";
    }
}

// These are the values draw() leaves behind when no setter has run; the "3" is the number SetUp
// passed in. Both turn timers stay hidden until setTurnTime() names a side.
TEST_F(MatchHudLayerTest, InitialTextsAndHiddenTurnTimers) {
    EXPECT_EQ(hud->getMovesText(), "3");
    EXPECT_EQ(hud->getPeriodText(), "1");
    EXPECT_EQ(hud->getLeftScoreText(), "0");
    EXPECT_EQ(hud->getRightScoreText(), "0");
    EXPECT_EQ(hud->getLeftNameText(), "Player 1");
    EXPECT_EQ(hud->getRightNameText(), "Player 2");
    EXPECT_EQ(hud->movesLabel->getTextColor(), engine::Color4B(Resources::YELLOW));
    EXPECT_FALSE(hud->leftTurnTimer->isVisible());
    EXPECT_FALSE(hud->rightTurnTimer->isVisible());
    // Moves are shown as given, without a range check.
    hud->setMoves(0);
    EXPECT_EQ(hud->getMovesText(), "0");
    hud->setPeriod(2);
    EXPECT_EQ(hud->getPeriodText(), "2");
}

TEST_F(MatchHudLayerTest, SoundSwitchMutesAndRestoresEffectsAndMusicAndTellsTheHost) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // The two sound buttons share one position, so visibility decides which of them a tap reaches.
    // Without this start state the taps below would prove nothing.
    ASSERT_TRUE(hud->soundOnButton->isVisible());
    ASSERT_FALSE(hud->soundOffButton->isVisible());

    tapOn(hud->soundOnButton);
    EXPECT_EQ(audio->getEffectsVolume(), 0.0f);
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
    EXPECT_FALSE(hud->soundOnButton->isVisible());
    EXPECT_TRUE(hud->soundOffButton->isVisible());

    tapOn(hud->soundOffButton);
    // The expected volumes are written as numbers, not as the Resources constants SetUp uses, so
    // the test pins the values themselves.
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.15f);
    EXPECT_TRUE(hud->soundOnButton->isVisible());
    EXPECT_FALSE(hud->soundOffButton->isVisible());

    // One message is expected for each tap, in tap order: "false" for switching off, then "true"
    // for switching on. The size is asserted first because the lines below index into the vector.
    const auto messages = callsNamed("sendMessage");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].code, 1000);
    EXPECT_EQ(messages[0].text, "false");
    EXPECT_EQ(messages[1].code, 1000);
    EXPECT_EQ(messages[1].text, "true");
}

TEST_F(MatchHudLayerTest, ANewHudShowsTheSoundOffButtonWhenEffectsAreSilent) {
    // Set after SetUp built its own HUD and before the second one is created, since the new HUD
    // takes the state of its switch from the engine while it is being built.
    engine::AudioEngine::getInstance()->setEffectsVolume(0.0f);
    MatchHudLayer* quiet = MatchHudLayer::create();
    quiet->draw(band, 3);
    scene->addChild(quiet);
    EXPECT_FALSE(quiet->soundOnButton->isVisible());
    EXPECT_TRUE(quiet->soundOffButton->isVisible());
}

// A program started without sound (muted audio, volumes as usual) shows the switch off; switching it on
// brings the sound back.
TEST_F(MatchHudLayerTest, AMutedStartShowsTheSoundOffButtonAndSwitchingOnUnmutes) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // Muting is separate from the volumes, which stay as SetUp left them. The switch must
    // therefore look at both: zero effects volume and the muted flag each show it as off.
    audio->setMuted(true);
    MatchHudLayer* quiet = MatchHudLayer::create();
    quiet->draw(band, 3);
    // Both HUDs fill the same band, so their buttons coincide; the order 1 puts the new one on
    // top.
    scene->addChild(quiet, 1);
    EXPECT_FALSE(quiet->soundOnButton->isVisible());
    ASSERT_TRUE(quiet->soundOffButton->isVisible());
    hud->soundOnButton->setVisible(false);  // the first HUD lies underneath; only the new one is touched
    tapOn(quiet->soundOffButton);
    EXPECT_FALSE(audio->isMuted());
    EXPECT_TRUE(quiet->soundOnButton->isVisible());
    // The flag belongs to the shared engine and SetUp resets only volumes, so the test itself
    // leaves sound unmuted for the tests that follow.
    audio->setMuted(false);
}

// Names too wide for their box are drawn smaller on one line, and at the smallest size cut in the
// middle, so that the two sides still read differently; the full name stays the label's text.
TEST_F(MatchHudLayerTest, LongNamesShrinkToFitTheirBoxAndStayDistinct) {
    struct Case {
        const char* left;
        const char* right;
    };
    // The two long names differ only near their ends, so cutting off the tail could leave both
    // sides with the same text. "Bo" has to stay in the last row, because the checks after the
    // loop read the label as that row leaves it.
    const Case names[] = {{"Jogador 1", "Jogador 2"},
                          {"Player 1", "Player 2"},
                          {"Maximiliano Fernández", "Maximiliano Fernandes"},
                          {"Ana", "Bo"}};
    // The second band is narrower and lower (800 x 88, its top at 512 + 88 = 600), which leaves
    // less room for the names.
    const engine::Rect bands[] = {band, engine::Rect(0, 512, 800, 88)};
    for (const engine::Rect& b : bands) {
        MatchHudLayer* layer = MatchHudLayer::create();
        layer->draw(b, 3);
        scene->addChild(layer);
        // getFontSize() is the nominal size, and getShownFontSize() is what remains after
        // shrinking to fit.
        const float normalSize = layer->leftNameLabel->getFontSize();
        for (const Case& c : names) {
            SCOPED_TRACE(std::string(c.left) + " / " + c.right + " in a band " +
                         std::to_string(int(b.size.width)) + " wide");
            layer->setPlayerName(c.left, Field::LEFT);
            layer->setPlayerName(c.right, Field::RIGHT);
            for (engine::Label* label : {layer->leftNameLabel, layer->rightNameLabel}) {
                // The shown size lies between 40 percent of the normal size, rounded down, and the
                // normal size rounded. A normal size of 33 would allow 13 (from 13.2) up to 33.
                EXPECT_LE(label->getShownFontSize(), std::round(normalSize));
                EXPECT_GE(label->getShownFontSize(), std::floor(normalSize * 0.4f));
                EXPECT_FALSE(label->getShownString().empty());
            }
            EXPECT_EQ(layer->leftNameLabel->getString(), c.left);
            EXPECT_NE(layer->leftNameLabel->getShownString(), layer->rightNameLabel->getShownString());
        }
        // A short name is drawn whole at the normal size.
        EXPECT_EQ(layer->rightNameLabel->getShownString(), "Bo");
        // The long names before it had shrunk this same label, so this also shows that the size
        // grows back for a short name.
        EXPECT_EQ(layer->rightNameLabel->getShownFontSize(), std::round(normalSize));
        // The computer's names are drawn whole, smaller.
        if (b.size.width >= 1280) {
            // Checked in the 1280 wide band only; the 800 wide one makes no promise that these
            // names appear uncut.
            for (const char* computer : {"Computer (level 2)", "Computador (nível 3)"}) {
                layer->setPlayerName(computer, Field::RIGHT);
                EXPECT_EQ(layer->rightNameLabel->getShownString(), computer);
            }
        }
    }
}

TEST_F(MatchHudLayerTest, PauseButtonActsOnlyWhenTheTouchEndsOnItLikeTheBackKey) {
    const engine::Vec2 centre = hud->pauseButton->getBoundingBox().getCenter();
    // Press, move and release each get their own frame, so the count can be checked between them.
    touchDown(centre.x, centre.y);
    step();
    EXPECT_EQ(host.count("keyBackClicked"), 0) << "a touch that only began";
    // The move ends 300 points lower, at y = 666 - 300 = 366, well below the band's lower edge at
    // 612 and so off the button.
    touchMove(centre.x + 300, centre.y - 300);
    step();
    touchUp(centre.x + 300, centre.y - 300);
    step();
    EXPECT_EQ(host.count("keyBackClicked"), 0) << "a touch released off the button";

    tapOn(hud->pauseButton);
    EXPECT_EQ(host.count("keyBackClicked"), 1);
    EXPECT_EQ(host.calls.size(), 1u) << "nothing but the back handling reaches the host";
}

TEST_F(MatchHudLayerTest, ButtonsAreHalfTheBandHighAndSitAtTheEnds) {
    for (const engine::Button* button : {hud->pauseButton, hud->soundOnButton, hud->soundOffButton}) {
        const engine::Rect box = button->getBoundingBox();
        // Half of the 108 point band is 54, and centring in the band gives 612 + 54 = 666.
        EXPECT_NEAR(box.size.height, 54.0f, 0.01f);
        EXPECT_NEAR(box.getMidY(), 666.0f, 0.01f);
    }
    const engine::Rect pause = hud->pauseButton->getBoundingBox();
    EXPECT_NEAR(pause.getMinX(), pause.size.width / 2, 0.01f) << "half a button width of margin";
    const engine::Rect sound = hud->soundOnButton->getBoundingBox();
    // The mirror image of the pause button: the gap to the right edge at 1280 is again half the
    // button's width.
    EXPECT_NEAR(1280.0f - sound.getMaxX(), sound.size.width / 2, 0.01f);
    // Equal positions keep the switch in place when one button gives way to the other.
    EXPECT_EQ(hud->soundOnButton->getPosition(), hud->soundOffButton->getPosition());
}

TEST_F(MatchHudLayerTest, TurnTimerShowsOnlyTheSideWhoseTurnItIs) {
    // The time is a fraction of the whole turn, so 0.5 becomes 50 percent. Naming a side shows its
    // timer and background and hides the other side's pair, so no separate call is needed to hide
    // them.
    hud->setTurnTime(Field::LEFT, 0.5f);
    EXPECT_TRUE(hud->leftTurnTimer->isVisible());
    EXPECT_TRUE(hud->leftTimerBackground->isVisible());
    EXPECT_FALSE(hud->rightTurnTimer->isVisible());
    EXPECT_FALSE(hud->rightTimerBackground->isVisible());
    EXPECT_FLOAT_EQ(hud->leftTurnTimer->getPercentage(), 50.0f);

    hud->setTurnTime(Field::RIGHT, 1.0f);
    EXPECT_FALSE(hud->leftTurnTimer->isVisible());
    EXPECT_FALSE(hud->leftTimerBackground->isVisible());
    EXPECT_TRUE(hud->rightTurnTimer->isVisible());
    EXPECT_TRUE(hud->rightTimerBackground->isVisible());
    EXPECT_FLOAT_EQ(hud->rightTurnTimer->getPercentage(), 100.0f);
}

TEST_F(MatchHudLayerTest, SwapTeamsExchangesScoresCrestsPicturesAndNamesButNotTheFrames) {
    hud->setPlayerName("Ana", Field::LEFT);
    hud->setPlayerName("Bruno", Field::RIGHT);
    hud->setPlayerPicture("", Field::LEFT);
    hud->setPlayerPicture("", Field::RIGHT);
    hud->setTeam(0, Field::LEFT, 1, 2);
    hud->setTeam(0, Field::RIGHT, 3, 4);
    hud->setScore(Field::LEFT, 2);
    hud->setScore(Field::RIGHT, 1);
    // The positions are copied before the swap, because the nodes themselves move and could not
    // serve as a reference afterwards.
    const engine::Vec2 leftClip = hud->leftPictureClip->getPosition();
    const engine::Vec2 rightClip = hud->rightPictureClip->getPosition();
    const engine::Vec2 leftCrest = hud->leftCoat->getPosition();
    const engine::Vec2 rightCrest = hud->rightCoat->getPosition();
    const engine::Vec2 leftTimer = hud->leftTurnTimer->getPosition();
    // If both sides stood at the same place, the position checks after the swap would pass without
    // anything having moved.
    ASSERT_LT(leftClip.x, rightClip.x);
    ASSERT_LT(leftCrest.x, rightCrest.x);

    EXPECT_FALSE(hud->sidesSwapped());
    hud->swapTeams();

    EXPECT_TRUE(hud->sidesSwapped());
    // Scores and names are read by screen half, so the swap shows up as exchanged texts. Pictures,
    // crests and uniforms change places as nodes instead: after it, leftPictureClip stands on the
    // right.
    EXPECT_EQ(hud->getLeftScoreText(), "1");
    EXPECT_EQ(hud->getRightScoreText(), "2");
    EXPECT_EQ(hud->getLeftNameText(), "Bruno");
    EXPECT_EQ(hud->getRightNameText(), "Ana");
    EXPECT_EQ(hud->leftPictureClip->getPosition(), rightClip) << "the node keeps its name and moves";
    EXPECT_EQ(hud->rightPictureClip->getPosition(), leftClip);
    EXPECT_EQ(hud->rightCoat->getPosition(), leftCrest);
    EXPECT_EQ(hud->rightUniform->getPosition(), leftCrest);
    EXPECT_EQ(hud->leftCoat->getPosition(), rightCrest);
    // The timer belongs to a half of the screen and not to a player, so it stays where it was.
    EXPECT_EQ(hud->leftTurnTimer->getPosition(), leftTimer);

    // The halves keep their meaning: LEFT still writes the left half.
    hud->setScore(Field::LEFT, 5);
    // The score written after the swap lands in the left half, and the right half keeps the 2 that
    // moved there with its player.
    EXPECT_EQ(hud->getLeftScoreText(), "5");
    EXPECT_EQ(hud->getRightScoreText(), "2");
}

/// The sprite inside a picture clip.
engine::Sprite* pictureIn(engine::ClippingNode* clip) {
    // Gives null for a missing or empty clip, and also when the first child is not a sprite, so
    // callers must assert the result before using it.
    if (!clip || clip->getChildren().empty()) return nullptr;
    return dynamic_cast<engine::Sprite*>(clip->getChildren().front());
}

TEST_F(MatchHudLayerTest, AnUnloadablePictureFallsBackToTheDefaultPicture) {
    // The texture cache returns the same object for the same path, so comparing pointers below is
    // enough to show that the default picture is in use.
    engine::Texture2D* fallback =
        engine::Director::getInstance()->getTextureCache()->addImage(Resources::HUD_DEFAULT_PICTURE);
    ASSERT_NE(fallback, nullptr);
    for (const std::string& path : {std::string(), std::string("/no/such/picture.png")}) {
        hud->setPlayerPicture(path, Field::LEFT);
        // Fetched again on each pass, since setPlayerPicture() replaces the clip and the sprite
        // inside it.
        engine::Sprite* picture = pictureIn(hud->leftPictureClip);
        ASSERT_NE(picture, nullptr) << "'" << path << "'";
        EXPECT_EQ(picture->getTexture(), fallback) << "'" << path << "'";
        // The picture is three quarters of the band high, 108 * 0.75 = 81, and its centre lies a
        // quarter of the way across, at 1280 * 0.25 = 320.
        EXPECT_NEAR(picture->getBoundingBox().size.height, 108 * 0.75f, 0.01f);
        EXPECT_NEAR(hud->leftPictureClip->getPositionX(), 1280 * 0.25f, 0.01f);
    }
    EXPECT_EQ(hud->leftPictureClip->getParent(), hud);
    // A second picture replaces the first one instead of piling up.
    int clips = 0;
    // No picture was set on the right, so after two calls for the left side one clip must remain.
    for (engine::Node* child : hud->getChildren())
        if (dynamic_cast<engine::ClippingNode*>(child)) ++clips;
    EXPECT_EQ(clips, 1);
}

TEST_F(MatchHudLayerTest, APictureSetAfterTheSwapReplacesThePictureStandingOnThatSide) {
    // A frame has to be drawn before screenshot() can save it as a loadable picture.
    step();
    const std::string path = screenshot("picture.png");
    hud->setPlayerPicture("", Field::LEFT);
    hud->setPlayerPicture(path, Field::RIGHT);
    // The getter reports the picture really in use: after a fallback it gives the default's path,
    // not the path that was passed in.
    EXPECT_EQ(hud->getPicturePath(Field::LEFT), Resources::HUD_DEFAULT_PICTURE);
    EXPECT_EQ(hud->getPicturePath(Field::RIGHT), path);
    const float leftX = hud->leftPictureClip->getPositionX();
    const float rightX = hud->rightPictureClip->getPositionX();

    hud->swapTeams();
    EXPECT_EQ(hud->getPicturePath(Field::LEFT), path) << "the pictures change places with the players";
    EXPECT_EQ(hud->getPicturePath(Field::RIGHT), Resources::HUD_DEFAULT_PICTURE);

    // The right side's picture alone: the one standing on the right goes, the left one stays.
    hud->setPlayerPicture("", Field::RIGHT);
    // After the swap the node called rightPictureClip stands on the left. Replacing by node name
    // instead of by place would remove this picture and leave two on the right.
    EXPECT_EQ(hud->getPicturePath(Field::LEFT), path);
    EXPECT_EQ(hud->getPicturePath(Field::RIGHT), Resources::HUD_DEFAULT_PICTURE);
    std::vector<float> places;
    for (engine::Node* child : hud->getChildren())
        if (dynamic_cast<engine::ClippingNode*>(child)) places.push_back(child->getPositionX());
    // The order of the children depends on when each clip was added, so the places are sorted
    // before they are compared from left to right.
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<float>{leftX, rightX})) << "one picture on each side";
}

TEST_F(MatchHudLayerTest, ThePlayerPictureIsClippedToADisc) {
    // A picture that is red all over: a frame of a full-screen red rectangle, saved as PNG.
    engine::Scene* red = engine::Scene::create();
    engine::DrawNode* fill = engine::DrawNode::create();
    fill->drawSolidRect(engine::Vec2(0, 0), engine::Vec2(1280, 720), engine::Color4F(1, 0, 0, 1));
    red->addChild(fill);
    // The red scene covers the HUD's scene for one frame, just long enough to be saved. Popping it
    // brings the HUD back, and the later step() draws the HUD before any pixel is read.
    engine::Director::getInstance()->pushScene(red);
    step();
    const std::string path = screenshot("red.png");
    engine::Director::getInstance()->popScene();

    hud->setPlayerPicture(path, Field::RIGHT);
    step();
    const engine::Vec2 centre = hud->rightPictureClip->getPosition();
    // The radius is 81 / 2 = 40.5. An offset of 0.6 radius on both axes lies about 0.85 radius
    // from the centre, inside the disc; 0.85 on both axes lies about 1.2 radii away, outside the
    // disc but still within the square.
    const float radius = 108 * 0.75f / 2;
    const engine::Color4B redPixel(255, 0, 0, 255);
    EXPECT_TRUE(colorNear(pixel(int(centre.x), int(centre.y)), redPixel));
    EXPECT_TRUE(colorNear(pixel(int(centre.x + radius * 0.6f), int(centre.y - radius * 0.6f)), redPixel));
    // Inside the picture's square but outside its disc: not the picture.
    EXPECT_FALSE(
        colorNear(pixel(int(centre.x + radius * 0.85f), int(centre.y + radius * 0.85f)), redPixel, 60));
    // The wide tolerance of 60 makes this check stricter, because a pixel that is merely close to
    // red fails it too.
    EXPECT_FALSE(
        colorNear(pixel(int(centre.x - radius * 0.85f), int(centre.y - radius * 0.85f)), redPixel, 60));
}

}  // namespace
