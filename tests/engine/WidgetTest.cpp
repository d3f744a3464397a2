// Push buttons, menus and the audio engine's record of what was played.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/input/Button.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Menu.h"
#include "engine/input/MenuItemImage.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/Texture2D.h"
#include "support/HeadlessFixture.h"

using namespace engine;

// Drives buttons, a menu and the audio engine through the headless fixture's simulated touches and
// frames. Before a test, SetUp writes two flat pictures, red for normal and blue for pressed, and
// runs an empty scene, so one pixel read tells which picture a button shows. Button tests collect
// the reported touch phases in a vector of strings and compare it with the expected list. Audio
// tests use the shared instance from getInstance, so mute, volumes, observer and play log can
// carry over from one step to the next.
class WidgetTest : public HeadlessFixture {
  protected:
    // The pictures must exist on disk before addButton runs, because Button::create loads them by
    // path.
    void SetUp() override {
        HeadlessFixture::SetUp();
        normal = picture("normal.png", 255, 0, 0);
        pressed = picture("pressed.png", 0, 0, 255);
        scene = Scene::create();
        runScene(scene);
    }
    // A 40x20 picture of one colour.
    std::string picture(const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
        // RGBA takes four bytes a pixel, 40 * 20 * 4 = 3200 in total, so the loop below steps by 4
        // and fills 800 pixels.
        std::vector<uint8_t> rgba(40 * 20 * 4);
        for (size_t i = 0; i < rgba.size(); i += 4)
            rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b, rgba[i + 3] = 255;
        std::string path = tempDir() + "/" + name;
        // EXPECT is needed here because ASSERT macros return without a value and cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(Texture2D::writePNG(path, rgba.data(), 40, 20));
        return path;
    }
    // The listener keeps a reference to the caller's vector, so phases must outlive the last touch
    // the button can receive.
    Button* addButton(std::vector<std::string>& phases) {
        Button* button = Button::create(normal, pressed);
        EXPECT_NE(button, nullptr);
        button->setPosition(200, 100);  // covers x 180..220, y 90..110
        button->addTouchEventListener([&phases](Ref*, TouchEventType type) {
            // Indexed by the integer value of TouchEventType, so this order must match the order
            // of the enum.
            const char* names[] = {"began", "moved", "ended", "canceled"};
            phases.push_back(names[int(type)]);
        });
        scene->addChild(button);
        return button;
    }
    std::string normal, pressed;
    Scene* scene = nullptr;
};

// The press decides whether the button owns the touch, and the release point decides how it
// finishes. (205, 102) is inside x 180..220, y 90..110 and gives "ended"; (300, 300) gives
// "canceled". A touch begun at (100, 100) reports nothing, though it is released on the button.
TEST_F(WidgetTest, ButtonReportsTouchPhases) {
    struct Case {
        const char* what;
        Vec2 down, upAt;  // the touch moves to upAt and is released there
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"released inside", {200, 100}, {205, 102}, {"began", "moved", "ended"}},
        {"dragged off and released outside", {200, 100}, {300, 300}, {"began", "moved", "canceled"}},
        {"begun outside", {100, 100}, {200, 100}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> phases;
        Button* button = addButton(phases);
        drag(c.down, c.upAt);
        EXPECT_EQ(phases, c.expected) << c.what;
        // The next case puts its button at the same place, and this pass's vector is about to go
        // out of scope while the listener still refers to it.
        button->removeFromParent();
    }
}

TEST_F(WidgetTest, PressedButtonShowsItsPressedPictureAndZooms) {
    std::vector<std::string> phases;
    Button* button = addButton(phases);
    // Turns on the zoom that is checked below as a scale of 1.1 while pressed.
    button->setPressedActionEnabled(true);
    step();
    EXPECT_PRED3(colorNear, pixel(200, 100), Color4B(255, 0, 0, 255), 8);
    touchDown(200, 100);
    // A frame has to be drawn with the touch still down before the pixel can show the pressed
    // picture.
    step();
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_PRED3(colorNear, pixel(200, 100), Color4B(0, 0, 255, 255), 8);
    EXPECT_FLOAT_EQ(button->getScale(), 1.1f);
    touchUp(200, 100);
    step();
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    EXPECT_PRED3(colorNear, pixel(200, 100), Color4B(255, 0, 0, 255), 8);
}

TEST_F(WidgetTest, DisabledOrHiddenButtonLetsTheTouchThrough) {
    std::vector<std::string> phases, behind;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        // Records just the start of a touch, so behind grows by one for a tap that gets past the
        // button.
        behind.push_back("began");
        return true;
    };
    Node* back = Node::create();
    // Order -1 puts this node behind the button, so its listener is asked after the button's.
    scene->addChild(back, -1);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, back);
    Button* button = addButton(phases);

    tap(200, 100);
    // A tap has no move, so it yields two phases, "began" and "ended".
    EXPECT_EQ(phases.size(), 2u);
    EXPECT_TRUE(behind.empty()) << "an enabled button swallows the touch";

    button->setEnabled(false);
    tap(200, 100);
    // Enabled again before hiding, so the next tap tests invisibility alone.
    button->setEnabled(true);
    button->setVisible(false);
    tap(200, 100);
    EXPECT_EQ(phases.size(), 2u);
    // One entry from the tap on the disabled button and one from the tap on the hidden button.
    EXPECT_EQ(behind.size(), 2u);
}

// The normal picture is required and create returns null without it; the pressed picture is
// optional. The menu item follows the same rule for its normal picture.
TEST_F(WidgetTest, ButtonWithUnloadablePictureIsNotCreated) {
    EXPECT_EQ(Button::create("missing.png"), nullptr);
    EXPECT_NE(Button::create(normal, "missing.png"), nullptr)
        << "the pressed picture falls back to the normal one";
    EXPECT_EQ(MenuItemImage::create("missing.png", normal), nullptr);
}

TEST_F(WidgetTest, MenuActivatesTheItemWhereTheTouchEnds) {
    int activated = 0;
    MenuItemImage* item = MenuItemImage::create(normal, pressed, [&](Ref*) { ++activated; });
    ASSERT_NE(item, nullptr);
    item->setPosition(500, 400);
    Menu* menu = Menu::createWithItem(item);
    scene->addChild(menu);
    // With the menu at the origin, the item's position (500, 400) is also its place on the screen,
    // where the touches below go.
    EXPECT_EQ(menu->getPosition(), Vec2::ZERO);

    touchDown(500, 400);
    step();
    EXPECT_TRUE(item->isSelected());
    touchUp(500, 400);
    step();
    EXPECT_EQ(activated, 1);
    EXPECT_FALSE(item->isSelected());

    // The press lands on the item but the release is far outside it, so the count stays at 1.
    drag(Vec2(500, 400), Vec2(700, 100));
    EXPECT_EQ(activated, 1) << "released away from the item";
    item->setEnabled(false);
    tap(500, 400);
    EXPECT_EQ(activated, 1);
}

TEST_F(WidgetTest, AudioRecordsEveryRequestEvenWhenSilent) {
    AudioEngine* audio = AudioEngine::getInstance();
    audio->setMuted(true);
    // Pitch 1.5, pan -0.5 and gain 0.25 are different values, so two swapped arguments would show
    // up in the record.
    unsigned int id = audio->playEffect("sounds/hit.mp3", false, 1.5f, -0.5f, 0.25f);
    audio->playBackgroundMusic("sounds/music.mp3", true);
    EXPECT_TRUE(audio->isSilent());
    EXPECT_GT(id, 0u);
    // Stops the test here if the log is short, since entries 0 and 1 are read next.
    ASSERT_EQ(audio->getPlayLog().size(), 2u);
    const AudioEngine::PlayRecord& effect = audio->getPlayLog()[0];
    EXPECT_EQ(effect.path, "sounds/hit.mp3");
    EXPECT_EQ(effect.kind, AudioEngine::Kind::EFFECT);
    EXPECT_FALSE(effect.loop);
    EXPECT_EQ(effect.pitch, 1.5f);
    EXPECT_EQ(effect.pan, -0.5f);
    EXPECT_EQ(effect.gain, 0.25f);
    EXPECT_EQ(int(id), effect.id);
    EXPECT_EQ(audio->getPlayLog()[1].kind, AudioEngine::Kind::MUSIC);
    EXPECT_TRUE(audio->getPlayLog()[1].loop);
    // The playing state follows the requests, not the sound: it is true although the engine is
    // muted.
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseAll();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeAll();
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->setMuted(false);
}

TEST_F(WidgetTest, PlayLogKeepsTheLatestRequestsWhileTheObserverHearsEveryOne) {
    AudioEngine* audio = AudioEngine::getInstance();
    audio->setMuted(true);
    std::vector<std::string> heard;
    // The observer captures heard by reference, so it has to be cleared before heard goes out of
    // scope.
    audio->onPlay = [&](const AudioEngine::PlayRecord& record) { heard.push_back(record.path); };
    // Paths run from hit0 to hit(CAPACITY + 43). The first 44, hit0 to hit43, are pushed out, so
    // entry k of the log is hit(44 + k).
    const size_t plays = AudioEngine::PlayLog::CAPACITY + 44;
    for (size_t i = 0; i < plays; ++i) audio->playEffect("sounds/hit" + std::to_string(i) + ".mp3");
    audio->onPlay = nullptr;
    const AudioEngine::PlayLog& log = audio->getPlayLog();
    EXPECT_EQ(heard.size(), plays);
    EXPECT_EQ(heard.back(), "sounds/hit" + std::to_string(plays - 1) + ".mp3");
    // total counts requests past the capacity, while size stops at it.
    EXPECT_EQ(log.total(), plays);
    ASSERT_EQ(log.size(), AudioEngine::PlayLog::CAPACITY);
    // Oldest first: the 44 earliest requests have left the ring.
    EXPECT_EQ(log[0].path, "sounds/hit44.mp3");
    EXPECT_EQ(log.back().path, "sounds/hit" + std::to_string(plays - 1) + ".mp3");
    size_t walked = 0;
    for (const AudioEngine::PlayRecord& record : log) {
        EXPECT_EQ(record.path, "sounds/hit" + std::to_string(44 + walked) + ".mp3");
        ++walked;
    }
    // Catches an iteration that stops early, which the checks inside the loop would not notice.
    EXPECT_EQ(walked, log.size());
    // Clearing resets total as well as the entries; log is a reference, so it shows the change.
    audio->clearPlayLog();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(log.total(), 0u);
}

TEST_F(WidgetTest, AudioVolumesStayWithinRange) {
    AudioEngine* audio = AudioEngine::getInstance();
    const struct {
        // NaN compares false with every number, so a plain range comparison can let it through;
        // here it must come out as 0.
        float in, out;
    } cases[] = {{0.15f, 0.15f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {std::nanf(""), 0.0f}};
    for (const auto& c : cases) {
        audio->setEffectsVolume(c.in);
        audio->setBackgroundMusicVolume(c.in);
        EXPECT_EQ(audio->getEffectsVolume(), c.out) << c.in;
        EXPECT_EQ(audio->getBackgroundMusicVolume(), c.out) << c.in;
    }
    // The instance is shared, so the volumes go back to full for whatever runs next.
    audio->setEffectsVolume(1.0f);
    audio->setBackgroundMusicVolume(1.0f);
}
