// The floating action buttons as a player uses them: tap, drag, press feedback, hidden buttons, and
// what a tap announces in a local match, a connected match and training.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "config/Resources.h"
#include "engine/input/MenuItemImage.h"
#include "engine/input/Touch.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "pieces/GoalKeeper.h"
#include "rules/FloatingMenu.h"
#include "rules/SelectKickPlayerState.h"
#include "rules/TeamGKPreparingState.h"
#include "rules/TeamPlayingState.h"
#include "rules/TeamWaitingState.h"
#include "scenes/BaseLayer.h"
#include "support/MatchHarness.h"

namespace {

// Starts each test from the same ordinary turn: team 1 plays, team 2 waits and no body moves.
// Probing begins last, so that a test can compare the whole recorded list with what its own
// touches caused.
class FloatingButtons : public RunningMatch {
  protected:
    void SetUp() override {
        RunningMatch::SetUp();
        startFirstPeriod();
        stopAllBodies();
        setStates<TeamPlayingState, TeamWaitingState>();
        step();
        probeBroadcasts();
    }

    // Read from the current bounding box, so it has to be asked again after a drag has moved the
    // button.
    engine::Vec2 centreOf(engine::Node* button) const { return button->getBoundingBox().getCenter(); }
    // Reduces the records to their types, in order. Comparing the whole list checks kind, order
    // and count at once, so a second announcement fails a test just as a missing one does.
    std::vector<Telegram::MESSAGE_TYPE> broadcasts() const {
        std::vector<Telegram::MESSAGE_TYPE> types;
        for (const auto& r : received) types.push_back(r.type);
        return types;
    }
};

TEST_F(FloatingButtons, TapOnTheKickButtonAnnouncesTheShotOnce) {
    const engine::Vec2 at = centreOf(layer->kickButton);
    tap(at.x, at.y);
    EXPECT_EQ(broadcasts(), std::vector<Telegram::MESSAGE_TYPE>{Telegram::KICK});
}

TEST_F(FloatingButtons, ShortSlideIsStillATap) {
    const engine::Vec2 at = centreOf(layer->kickButton);
    const float third = layer->kickButton->getBoundingBox().size.width / 3.0f;
    // The finger travels 0.8 of a third of the button's width, about 24 points on a button 90
    // points wide, and that must not turn the tap into a drag.
    drag(at, engine::Vec2(at.x - 0.8f * third, at.y));
    EXPECT_EQ(broadcasts(), std::vector<Telegram::MESSAGE_TYPE>{Telegram::KICK});
}

TEST_F(FloatingButtons, DragMovesTheButtonInsideTheScreenAndAnnouncesNothing) {
    engine::Node* button = layer->kickButton;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    struct Case {
        const char* what;
        engine::Vec2 to;  ///< where the finger ends, screen points
    };
    const Case cases[] = {
        {"far off the bottom-right corner", engine::Vec2(visible.width + 300, -300)},
        {"far off the top-left corner", engine::Vec2(-300, visible.height + 300)},
        {"inside the screen", engine::Vec2(visible.width * 0.5f, visible.height * 0.4f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Measured before the touch, because a pressed button is drawn smaller and the expected
        // limits use the size at rest.
        const engine::Size size = button->getBoundingBox().size;  // at its base scale
        // The start is looked up anew in each pass, since the button stays where the previous case
        // left it. Gripping it at its centre makes the finger's end point the expected position,
        // with no offset to subtract.
        drag(centreOf(button), c.to);
        // The centre may come no closer to an edge than half the button. On a screen 800 wide, a
        // button 100 wide dragged to x = 1100 ends at min(max(1100, 50), 750) = 750.
        const float x = std::min(std::max(c.to.x, 0.5f * size.width), visible.width - 0.5f * size.width);
        const float y = std::min(std::max(c.to.y, 0.5f * size.height), visible.height - 0.5f * size.height);
        EXPECT_TRUE(near(button->getPosition(), engine::Vec2(x, y), 0.5f))
            << button->getPosition().x << "," << button->getPosition().y;
        EXPECT_FLOAT_EQ(button->getScale(), layer->kickMenu->baseScale);
        // A few more frames would show a layout pass or a late correction pulling the button back.
        step(3);
        EXPECT_TRUE(near(button->getPosition(), engine::Vec2(x, y), 0.5f)) << "the button did not stay";
    }
    // Checked before the tap below, which adds a message of its own.
    EXPECT_TRUE(received.empty());
    // The moved button still works where it now stands.
    const engine::Vec2 at = centreOf(button);
    tap(at.x, at.y);
    EXPECT_EQ(broadcasts(), std::vector<Telegram::MESSAGE_TYPE>{Telegram::KICK});
}

TEST_F(FloatingButtons, PressedButtonShrinksUntilReleasedOrCancelled) {
    engine::Node* button = layer->kickButton;
    const float base = layer->kickMenu->baseScale;
    const engine::Vec2 at = centreOf(button);
    // Cancelled first: the released tap starts the shot, which hides the kick button.
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "released");
        touchDown(at.x, at.y);
        // The frame has to run before the scale is read, so that the press has been handled.
        step();
        EXPECT_FLOAT_EQ(button->getScale(), base * FloatingMenu::SCALE_FACTOR_CLICK);
        if (cancel) {
            touchCancel();
        } else {
            touchUp(at.x, at.y);
        }
        step();
        EXPECT_FLOAT_EQ(button->getScale(), base);
    }
    // One message after both passes: the cancelled touch adds none and the released one adds one.
    EXPECT_EQ(broadcasts(), std::vector<Telegram::MESSAGE_TYPE>{Telegram::KICK})
        << "a cancelled touch announced";
}

TEST_F(FloatingButtons, HiddenButtonsClaimNoTouch) {
    ASSERT_FALSE(layer->confirmButton->isVisible());
    // With both buttons hidden, neither menu has anything to claim a touch with.
    layer->kickButton->setVisible(false);
    const engine::Vec2 at = centreOf(layer->confirmButton);

    engine::Touch touch;
    touch.setTouchInfo(0, at);
    // Asks the menus directly, since a refusal is visible only in the return value. The same spot
    // is then touched through the normal input path, where an unchanged scale shows that no press
    // was registered.
    EXPECT_FALSE(layer->confirmMenu->onTouchBegan(&touch, nullptr));
    EXPECT_FALSE(layer->kickMenu->onTouchBegan(&touch, nullptr));

    touchDown(at.x, at.y);
    step();
    EXPECT_FLOAT_EQ(layer->confirmButton->getScale(), layer->confirmMenu->baseScale);
    touchUp(at.x, at.y);
    step();
    EXPECT_TRUE(received.empty());
}

TEST_F(FloatingButtons, ConfirmTapEndsTheGoalkeeperPreparation) {
    // Team 2 goes through choosing a kicker and is waiting again before team 1 starts to prepare
    // its goalkeeper. The tap then has to send team 1 back to waiting as well.
    change<SelectKickPlayerState>(team2());
    change<TeamWaitingState>(team2());
    change<TeamGKPreparingState>(team1());
    ASSERT_TRUE(layer->confirmButton->isVisible());
    const engine::Vec2 at = centreOf(layer->confirmButton);
    tap(at.x, at.y);
    EXPECT_EQ(broadcasts(), std::vector<Telegram::MESSAGE_TYPE>{Telegram::GOALKEEPER_READY});
    EXPECT_TRUE(isIn<TeamWaitingState>(team1()));
    EXPECT_FALSE(layer->confirmButton->isVisible());
}

class ConnectedFloatingButtons : public FloatingButtons {
  protected:
    // Set in the constructor because GoogleTest runs it before SetUp, which starts the match and
    // needs the mode in place by then.
    ConnectedFloatingButtons() { properties.gameMode = GAME_MODE_BLUETOOTH; }
};

TEST_F(ConnectedFloatingButtons, KickTapTellsThePeerFirstThenAnnounces) {
    const engine::Vec2 at = centreOf(layer->kickButton);
    tap(at.x, at.y);
    const auto sent = hostMessages(210);
    // An assertion, not an expectation: the text is read from the first entry, and the search
    // below ends only if such a message exists.
    ASSERT_EQ(sent.size(), 1u);
    // Team 1 is not this device's own playing team, so the kick is team 2's.
    EXPECT_EQ(sent[0].text, "2");
    ASSERT_EQ(broadcasts(), std::vector<Telegram::MESSAGE_TYPE>{Telegram::KICK});
    size_t sentAt = 0;
    while (!(host.calls[sentAt].name == "sendMessage" && host.calls[sentAt].code == 210)) ++sentAt;
    // hostCallsBefore counts the host calls already made when the broadcast arrived. If the
    // message is call index 4, at least 5 calls must have come before the broadcast.
    EXPECT_GT(received[0].hostCallsBefore, sentAt) << "broadcast before the host was told";
}

TEST_F(ConnectedFloatingButtons, ConfirmTapAnnouncesThenSendsTheGoalkeeperPosition) {
    change<TeamGKPreparingState>(team2());
    ASSERT_TRUE(layer->confirmButton->isVisible());
    // Taken before the tap, while the goalkeeper still stands where the player left it.
    const b2Vec2 keeper = field()->getPosInVexel(team2()->goalKeeper->getPosition());
    const engine::Vec2 at = centreOf(layer->confirmButton);
    tap(at.x, at.y);

    ASSERT_EQ(broadcasts(), std::vector<Telegram::MESSAGE_TYPE>{Telegram::GOALKEEPER_READY});
    const auto sent = hostMessages(220);
    ASSERT_EQ(sent.size(), 1u);
    char expected[96];
    // The preparing team's number, then x and y with six decimals: a keeper at (1.5, 12.25) gives
    // "2;1.500000;12.250000".
    std::snprintf(expected, sizeof expected, "2;%f;%f", static_cast<double>(keeper.x),
                  static_cast<double>(keeper.y));
    EXPECT_EQ(sent[0].text, expected);
    size_t sentAt = 0;
    while (!(host.calls[sentAt].name == "sendMessage" && host.calls[sentAt].code == 220)) ++sentAt;
    // The reverse order of the kick: if the message is call index 4, at most 4 calls may precede
    // the broadcast.
    EXPECT_LE(received[0].hostCallsBefore, sentAt) << "the host was told before the broadcast";
}

TEST_F(ConnectedFloatingButtons, ConfirmTapWithoutAPreparingTeamDoesNothing) {
    // Shown by hand while neither team is preparing, so the tap reaches a visible button that has
    // nothing to confirm.
    layer->confirmButton->setVisible(true);
    layer->kickButton->setVisible(false);
    const engine::Vec2 at = centreOf(layer->confirmButton);
    tap(at.x, at.y);
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(hostMessages(220).empty());
}

// ---- training ------------------------------------------------------------------------------------------

/// The smallest game layer that shows one floating button and records what it reports.
class ButtonTestLayer : public BaseLayer {
  public:
    void update(float) override {}
    bool isGameSleeping() override { return true; }
    // There are no teams here, so the tap has to work without one.
    SoccerTeam* getTeam1() override { return nullptr; }
    SoccerTeam* getTeam2() override { return nullptr; }
    void showStatisticsActivityFromJava() override {}
    void onMenuButtonClick(int type) override { clicks.push_back(type); }
    std::vector<int> clicks;
};

class TrainingButton : public HeadlessFixture {
  protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        // Must come before loadGameProperties, so that the training is there when the properties
        // are loaded.
        host.giveTraining(1);
        application = std::make_unique<GameApplication>();
        application->loadGameProperties();
        layer = new ButtonTestLayer();
        ASSERT_TRUE(layer->init());
        // Gives up the creating reference. The scene keeps the layer alive once it is added, and
        // the fixture's pointer owns nothing.
        layer->autorelease();
        auto* item =
            engine::MenuItemImage::create(Resources::FLOATING_BUTTON_HELP, Resources::FLOATING_BUTTON_HELP);
        ASSERT_NE(item, nullptr);
        menu = new FloatingMenu(Telegram::HELP, 1, layer, layer->getField());
        layer->addButton(item, menu, 1);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        runScene(scene);
    }

    // Declared before the application and therefore destroyed after it.
    RecordingHost host;
    std::unique_ptr<GameApplication> application;
    ButtonTestLayer* layer = nullptr;
    FloatingMenu* menu = nullptr;
};

TEST_F(TrainingButton, HelpTapCallsTheScene) {
    const engine::Vec2 at = menu->getChildByTag(1)->getBoundingBox().getCenter();
    tap(at.x, at.y);
    // In training the button reports by calling the layer with its type, exactly once for one tap.
    EXPECT_EQ(layer->clicks, std::vector<int>{Telegram::HELP});
}

}  // namespace
