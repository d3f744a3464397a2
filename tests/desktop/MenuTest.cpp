#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/Resources.h"
#include "desktop/HostScreens.h"
#include "desktop/TrainingScreens.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventKeyboard.h"
#include "engine/input/EventMouse.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/Label.h"
#include "shell/MenuPage.h"
#include "shell/Shell.h"
#include "store/GameSettings.h"
#include "support/HeadlessFixture.h"

using engine::KeyCode;

namespace {

class MenuPageTest : public HeadlessFixture {
  protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        scene_ = engine::Scene::create();
        runScene(scene_);
        build("old");
    }
    /// A new page (as the owner builds one after a change) with `value` in the text field.
    void build(const std::string& value, int selected = 0) {
        if (page_) page_->removeFromParent();
        MenuContent content;
        content.title = "TEST";
        content.rows = {{"a", "Action", "", MenuRow::Kind::ACTION, true, {}},
                        {"b", "Disabled", "", MenuRow::Kind::ACTION, false, {}},
                        {"c", "Choice", "1", MenuRow::Kind::CHOICE, true, {}},
                        {"t", "Name", value, MenuRow::Kind::TEXT, true, {}}};
        page_ = MenuPage::create(content, engine::Size(1280, 720), testFont(), selected);
        ASSERT_NE(page_, nullptr);
        page_->onActivate = [this](const std::string& id) { events_.push_back("activate " + id); };
        page_->onStep = [this](const std::string& id, int d) {
            events_.push_back("step " + id + " " + std::to_string(d));
        };
        page_->onText = [this](const std::string& id, const std::string& t) {
            events_.push_back("text " + id + " " + t);
        };
        page_->onBack = [this] { events_.push_back("back"); };
        scene_->addChild(page_);
        step();
    }
    void press(KeyCode code) {
        key(code);
        step();
    }
    void typeText(const std::string& text) {
        backend().injectText(text);
        step();
    }
    std::string selectedId() const { return page_->describe()["selected"]; }
    void tapRow(const std::string& id, float across = 0.75f) {
        const engine::Rect r = page_->rowRect(id);
        tap(r.getMinX() + across * r.size.width, r.getMidY());
        step();
    }

    engine::Scene* scene_ = nullptr;
    MenuPage* page_ = nullptr;
    std::vector<std::string> events_;
};

// DOWN goes from "a" past the disabled "b" to "c", then to "t", and a third press wraps to "a".
TEST_F(MenuPageTest, ArrowsSkipDisabledRowsAndWrapAround) {
    EXPECT_EQ(selectedId(), "a");
    press(KeyCode::DOWN_ARROW);
    EXPECT_EQ(selectedId(), "c");
    press(KeyCode::DOWN_ARROW);
    press(KeyCode::DOWN_ARROW);
    EXPECT_EQ(selectedId(), "a");
    // UP from the first row wraps to the last, the text row, where ENTER starts editing.
    press(KeyCode::UP_ARROW);
    EXPECT_EQ(selectedId(), "t");
    press(KeyCode::ENTER);  // a disabled row is never activated: first row again
    EXPECT_TRUE(page_->editing());
}

// Eight presses leave five events: the moves DOWN and UP record nothing, and neither does LEFT on
// "a". ENTER on the choice row steps it by 1, just as RIGHT does.
TEST_F(MenuPageTest, KeysActivateStepAndGoBack) {
    press(KeyCode::ENTER);
    press(KeyCode::DOWN_ARROW);
    press(KeyCode::LEFT_ARROW);
    press(KeyCode::RIGHT_ARROW);
    press(KeyCode::ENTER);
    press(KeyCode::UP_ARROW);
    press(KeyCode::LEFT_ARROW);  // no choice on an action row
    press(KeyCode::BACK);
    EXPECT_EQ(events_, (std::vector<std::string>{"activate a", "step c -1", "step c 1", "step c 1", "back"}));
}

TEST_F(MenuPageTest, APagedListTurnsWithPageKeysArrowsOffChoicesAndTheWheel) {
    page_->onPage = [this](int d) { events_.push_back("page " + std::to_string(d)); };
    auto wheel = [this](int notches) {
        engine::EventMouse turn(notches);
        engine::Director::getInstance()->getEventDispatcher()->dispatchEvent(&turn);
        step();
    };
    press(KeyCode::PAGE_DOWN);
    press(KeyCode::PAGE_UP);
    press(KeyCode::RIGHT_ARROW);  // on the action row: the next page
    press(KeyCode::DOWN_ARROW);
    press(KeyCode::LEFT_ARROW);  // on the choice: its value, not the page
    wheel(-2);                   // scrolled down: one page on, whatever the notches
    wheel(1);
    // While a field is typed into, the wheel turns no page.
    press(KeyCode::DOWN_ARROW);
    press(KeyCode::ENTER);
    wheel(-1);
    EXPECT_EQ(events_,
              (std::vector<std::string>{"page 1", "page -1", "page 1", "step c -1", "page 1", "page -1"}));
}

TEST_F(MenuPageTest, TypingEditsAtTheCaret) {
    press(KeyCode::UP_ARROW);
    press(KeyCode::ENTER);
    ASSERT_TRUE(page_->editing());
    EXPECT_EQ(page_->caret(), 3u);  // the caret starts after the text
    typeText("Z");
    typeText("\x01");               // a control character is not taken
    typeText(std::string("\xC3"));  // nor a broken character
    typeText("ê");
    press(KeyCode::BACKSPACE);  // one character of two bytes goes
    press(KeyCode::ENTER);
    EXPECT_FALSE(page_->editing());
    EXPECT_EQ(events_, std::vector<std::string>{"text t oldZ"});
}

// A field reopened with a text in it: BackSpace takes one character, Home and End move the caret, and
// typing and Delete act where it stands.
TEST_F(MenuPageTest, AReopenedFieldEditsOneCharacterAtATime) {
    press(KeyCode::UP_ARROW);
    press(KeyCode::ENTER);
    typeText("é!");
    press(KeyCode::ENTER);
    ASSERT_EQ(events_, std::vector<std::string>{"text t oldé!"});
    events_.clear();
    build("oldé!", 3);  // the owner shows the kept text

    struct Step {
        KeyCode key;
        std::string text;  ///< typed instead of a key when not empty
        std::string typed;
        size_t caret;
    };
    const std::vector<Step> steps = {
        {KeyCode::ENTER, "", "oldé!", 6},      // reopened with the caret at the end
        {KeyCode::BACKSPACE, "", "oldé", 5},   // one character, not the whole text
        {KeyCode::BACKSPACE, "", "old", 3},    // a two-byte character goes whole
        {KeyCode::HOME, "", "old", 0},         //
        {KeyCode::BACKSPACE, "", "old", 0},    // nothing before the caret
        {KeyCode::TEXT, "B", "Bold", 1},       // typed at the caret
        {KeyCode::DELETE, "", "Bld", 1},       // the character after the caret
        {KeyCode::RIGHT_ARROW, "", "Bld", 2},  //
        {KeyCode::END, "", "Bld", 3},          //
        {KeyCode::RIGHT_ARROW, "", "Bld", 3},  // not past the end
        {KeyCode::DELETE, "", "Bld", 3},       // nothing after the caret
        {KeyCode::LEFT_ARROW, "", "Bld", 2},   //
        {KeyCode::TEXT, "ã", "Blãd", 4},       //
    };
    for (const Step& s : steps) {
        if (s.text.empty())
            press(s.key);
        else
            typeText(s.text);
        ASSERT_TRUE(page_->editing());
        EXPECT_EQ(page_->typed(), s.typed) << "after " << int(s.key) << " " << s.text;
        EXPECT_EQ(page_->caret(), s.caret) << "after " << int(s.key) << " " << s.text;
    }
    press(KeyCode::ENTER);
    EXPECT_EQ(events_, std::vector<std::string>{"text t Blãd"});
}

TEST_F(MenuPageTest, AClickInTheFieldPlacesTheCaret) {
    press(KeyCode::UP_ARROW);
    press(KeyCode::ENTER);
    ASSERT_TRUE(page_->editing());
    const engine::Rect value = page_->valueRect("t");
    tap(value.getMinX() + 1.0f, value.getMidY());  // before the first letter
    step();
    ASSERT_TRUE(page_->editing());
    EXPECT_EQ(page_->caret(), 0u);
    tap(value.getMidX(), value.getMidY());  // inside the text
    step();
    EXPECT_GT(page_->caret(), 0u);
    EXPECT_LT(page_->caret(), 3u);
    typeText("_");
    press(KeyCode::HOME);
    tap(page_->valueRect("t").getMaxX() - 1.0f, value.getMidY());  // after the last letter
    step();
    EXPECT_EQ(page_->caret(), 4u);
    press(KeyCode::ENTER);
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_TRUE(events_[0] == "text t o_ld" || events_[0] == "text t ol_d") << events_[0];
}

TEST_F(MenuPageTest, EscapeWhileTypingDropsTheTextAndTheLengthIsLimited) {
    press(KeyCode::UP_ARROW);
    press(KeyCode::ENTER);
    typeText("new");
    press(KeyCode::BACK);
    EXPECT_FALSE(page_->editing());
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(page_->describe()["rows"][3]["value"], "old");

    press(KeyCode::ENTER);
    for (int i = 0; i < 3; ++i) press(KeyCode::BACKSPACE);
    for (int i = 0; i < 70; ++i) typeText("x");
    press(KeyCode::ENTER);
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0], "text t " + std::string(MenuPage::MAX_TEXT, 'x'));
}

TEST_F(MenuPageTest, ClicksActivateRowsAndStepChoicesByHalf) {
    tapRow("a");
    tapRow("b");  // disabled
    tapRow("c", 0.25f);
    tapRow("c", 0.75f);
    const engine::Rect label = page_->labelRect("c");
    tap(label.getMidX(), label.getMidY());  // the label only selects
    step();
    EXPECT_EQ(selectedId(), "c");
    tapRow("t");
    EXPECT_TRUE(page_->editing());
    tap(5, 5);  // outside every row
    step();
    EXPECT_EQ(events_, (std::vector<std::string>{"activate a", "step c -1", "step c 1"}));
}

// Long texts stay inside their rows and off the medal marks and values beside them, at every window
// size and in both languages.
TEST_F(HeadlessFixture, RowTextsKeepClearOfMedalMarksAndValues) {
    engine::Scene* scene = engine::Scene::create();
    runScene(scene);
    const std::string longPath(60, 'p');
    // Three sizes in two languages make six pages; 800x600 is the one size that is not 16:9, so
    // its rows have other proportions.
    for (const engine::Size size :
         {engine::Size(1280, 720), engine::Size(800, 600), engine::Size(1920, 1080)})
        for (const auto language : {engine::LanguageType::ENGLISH, engine::LanguageType::PORTUGUESE}) {
            MenuContent content;
            content.title = "TRAINING";
            content.lines = {"A line of text above the rows"};
            for (int drill = 0; drill < 5; ++drill) {
                MenuRow row{"d" + std::to_string(drill),
                            TrainingScreens::drillName(drill, language),
                            "",
                            MenuRow::Kind::ACTION,
                            true,
                            {}};
                // The last figure runs through 1, 2, 3, 1, 2 for the five drills, so rows with
                // different marks are measured.
                row.medals = {3, 0, drill % 3 + 1};
                content.rows.push_back(row);
            }
            // The one row with a value: label and path are both long and compete for the same
            // width.
            content.rows.push_back({"v",
                                    "A row label long enough to reach its value",
                                    "/home/player/" + longPath,
                                    MenuRow::Kind::TEXT,
                                    true,
                                    {}});
            MenuPage* page = MenuPage::create(content, size, testFont());
            ASSERT_NE(page, nullptr);
            scene->addChild(page);
            const auto json = page->describe();
            for (const auto& row : json["rows"]) {
                const std::string id = row["id"];
                const std::string where = id + " at " + std::to_string(int(size.width)) + "x" +
                                          std::to_string(int(size.height)) + ": " + std::string(row["label"]);
                const engine::Rect box = page->rowRect(id), text = page->labelRect(id);
                // Without this an empty label rectangle could pass the edge checks below.
                EXPECT_GT(text.size.width, 0.0f) << where;
                EXPECT_GE(text.getMinX(), box.getMinX()) << where;
                EXPECT_LE(text.getMaxX(), box.getMaxX()) << where;
                if (id == "v") {
                    EXPECT_LT(text.getMaxX(), page->valueRect(id).getMinX()) << where;
                    EXPECT_LE(page->valueRect(id).getMaxX(), box.getMaxX()) << where;
                } else {
                    const engine::Rect marks = page->medalsRect(id);
                    EXPECT_GT(marks.size.width, 0.0f) << where;
                    EXPECT_LT(text.getMaxX(), marks.getMinX()) << where;
                    EXPECT_LE(marks.getMaxX(), box.getMaxX()) << where;
                }
            }
            // Takes the page off the scene before the next one is added, so pages do not pile up.
            page->removeFromParent();
        }
}

// The cases end in characters of one, two, three and four bytes; "x😀" is five bytes long and must
// come back as the single byte "x". An empty string stays empty.
TEST(DropLastCharacter, RemovesWholeUtf8Characters) {
    struct Case {
        std::string in, out;
    };
    for (const Case& c :
         {Case{"", ""}, Case{"a", ""}, Case{"ab", "a"}, Case{"aé", "a"}, Case{"€", ""}, Case{"x😀", "x"}}) {
        std::string text = c.in;
        dropLastCharacter(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

// The host's pause and full-time screens when there is a menu to go back to.
class ShellScreensTest : public HeadlessFixture {
  protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        runScene(engine::Scene::create());
        screens_.raise = [this](int code) { codes_.push_back(code); };
        screens_.endProgram = [this] { ++ended_; };
        screens_.toMenu = [this] { ++menus_; };
        screens_.playAgain = [this] { ++again_; };
    }
    void pressButton(const std::string& id) {
        const auto buttons = screens_.describe()["buttons"];
        ASSERT_TRUE(buttons.contains(id)) << screens_.describe().dump();
        tap(buttons[id]["x"].get<float>(), buttons[id]["y"].get<float>());
        step(2);
    }
    /// A key pressed and released, delivered at the next frame; what it presses acts in the one after.
    void press(engine::KeyCode code) {
        key(code);
        step(2);
    }
    std::vector<std::string> buttonIds() {
        std::vector<std::string> ids;
        const nlohmann::ordered_json shown = screens_.describe();
        for (auto it = shown["buttons"].begin(); it != shown["buttons"].end(); ++it) ids.push_back(it.key());
        return ids;
    }

    HostScreens screens_{engine::LanguageType::ENGLISH, {"Ana", "Rui"}};
    std::array<int, 12> values_{1, 2, 5, 1, 0, 1, 2, 1, 4, 0, 1, 2};
    std::vector<int> codes_;
    int ended_ = 0, menus_ = 0, again_ = 0;
};

TEST_F(ShellScreensTest, FullTimeOffersPlayAgainMenuAndQuitAndEscapeGoesToTheMenu) {
    screens_.statistics(values_, false);
    EXPECT_EQ(buttonIds(), (std::vector<std::string>{"again", "menu", "quit"}));
    screens_.backKey();
    step();
    EXPECT_EQ(codes_, std::vector<int>{120});
    EXPECT_EQ(menus_, 1);
    EXPECT_EQ(ended_, 0);

    // The screen is shown anew for each choice while the records run on, so the second departure
    // is expected as two codes of 120.
    screens_.statistics(values_, false);
    pressButton("again");
    EXPECT_EQ(codes_, (std::vector<int>{120, 120}));
    EXPECT_EQ(again_, 1);

    screens_.statistics(values_, false);
    pressButton("quit");
    EXPECT_EQ(ended_, 1);
}

// The second argument of statistics selects the screen: true shows the pause of a running match,
// false full time. Leaving from the pause raises no code until "yes", and then goes to the menu,
// whereas "quit" at full time ends the program.
TEST_F(ShellScreensTest, QuittingARunningMatchAsksFirst) {
    screens_.statistics(values_, true);
    pressButton("quit");
    EXPECT_EQ(screens_.shown(), HostScreens::Screen::CONFIRM_QUIT);
    EXPECT_TRUE(codes_.empty());
    pressButton("no");  // back to the pause screen with its figures
    EXPECT_EQ(screens_.shown(), HostScreens::Screen::PAUSE);
    EXPECT_EQ(buttonIds(), (std::vector<std::string>{"resume", "restart", "howto", "quit"}));
    pressButton("quit");
    screens_.backKey();  // Escape on the question keeps playing too
    step();
    EXPECT_EQ(screens_.shown(), HostScreens::Screen::PAUSE);
    pressButton("quit");
    pressButton("yes");
    EXPECT_EQ(codes_, std::vector<int>{120});
    EXPECT_EQ(menus_, 1);
    EXPECT_EQ(ended_, 0);
}

// A notice (the other player left, the connection was lost) says its title once; with a menu its menu
// button and the back key go to the menu and its quit button ends the program, as each says.
TEST_F(ShellScreensTest, ANoticesButtonsDoWhatTheySay) {
    screens_.notice("THE OTHER PLAYER LEFT", "The match ended before full time.");
    EXPECT_EQ(buttonIds(), (std::vector<std::string>{"menu", "quit"}));
    EXPECT_EQ(screens_.describe()["buttons"]["quit"]["label"], "QUIT");
    EXPECT_EQ(screens_.describe()["lines"], (std::vector<std::string>{"The match ended before full time."}));
    pressButton("quit");
    EXPECT_EQ(ended_, 1);
    EXPECT_EQ(menus_, 0);

    screens_.notice("CONNECTION LOST", "");
    EXPECT_FALSE(screens_.describe().contains("lines"));  // no empty line under the title
    pressButton("menu");
    EXPECT_EQ(menus_, 1);
    screens_.notice("CONNECTION LOST", "");
    screens_.backKey();
    step();
    EXPECT_EQ(menus_, 2);
    EXPECT_EQ(ended_, 1);

    // Without a menu the notice's only way out ends the program.
    screens_.toMenu = nullptr;
    screens_.notice("CONNECTION LOST", "Reset by peer");
    EXPECT_EQ(buttonIds(), std::vector<std::string>{"quit"});
}

// Keyboard players: the default button has the focus, Tab and the arrows move it (round the row), Enter
// presses it; leaving a running match defaults to keeping on playing.
TEST_F(ShellScreensTest, EnterPressesTheFocusedButtonAndTabMovesTheFocus) {
    screens_.statistics(values_, true);
    EXPECT_EQ(screens_.describe()["focus"], "resume");
    press(engine::KeyCode::TAB);
    EXPECT_EQ(screens_.describe()["focus"], "restart");
    press(engine::KeyCode::RIGHT_ARROW);
    press(engine::KeyCode::DOWN_ARROW);
    EXPECT_EQ(screens_.describe()["focus"], "quit");
    press(engine::KeyCode::TAB);  // past the last: the first again
    EXPECT_EQ(screens_.describe()["focus"], "resume");
    press(engine::KeyCode::LEFT_ARROW);  // before the first: the last
    EXPECT_EQ(screens_.describe()["focus"], "quit");
    press(engine::KeyCode::ENTER);
    ASSERT_EQ(screens_.shown(), HostScreens::Screen::CONFIRM_QUIT);
    EXPECT_EQ(screens_.describe()["focus"], "no");
    press(engine::KeyCode::ENTER);
    EXPECT_EQ(screens_.shown(), HostScreens::Screen::PAUSE);
    press(engine::KeyCode::ENTER);  // resume, the default
    step(2);
    EXPECT_EQ(screens_.shown(), HostScreens::Screen::NONE);
    EXPECT_EQ(codes_, std::vector<int>{101});

    screens_.statistics(values_, false);
    EXPECT_EQ(screens_.describe()["focus"], "again");
    press(engine::KeyCode::ENTER);
    EXPECT_EQ(again_, 1);
}

// Closing the window mid-match asks first, over the paused match; keeping on playing goes back to the
// pause screen, leaving ends the program; with no match running, or a second close while asking, the
// window closes at once.
TEST_F(ShellScreensTest, ClosingTheWindowMidMatchAsksFirst) {
    EXPECT_FALSE(screens_.askBeforeClosing());  // nobody said a match runs
    bool running = false;
    screens_.matchRunning = [&running] { return running; };
    EXPECT_FALSE(screens_.askBeforeClosing());
    running = true;
    ASSERT_TRUE(screens_.askBeforeClosing());
    EXPECT_FALSE(screens_.askBeforeClosing());  // a second close before the question is up closes
    step();
    EXPECT_EQ(codes_, std::vector<int>{100});  // the match paused under the question
    EXPECT_EQ(screens_.shown(), HostScreens::Screen::CONFIRM_CLOSE);
    EXPECT_EQ(screens_.describe()["title"], "LEAVE THE MATCH?");
    EXPECT_EQ(screens_.describe()["focus"], "stay");
    EXPECT_FALSE(screens_.askBeforeClosing());  // closed again while asking: it closes
    pressButton("stay");
    EXPECT_EQ(screens_.shown(), HostScreens::Screen::PAUSE);
    EXPECT_EQ(ended_, 0);
    ASSERT_TRUE(screens_.askBeforeClosing());  // from the pause screen: no second pause
    step();
    EXPECT_EQ(codes_, std::vector<int>{100});
    screens_.backKey();  // Escape keeps playing too
    step();
    EXPECT_EQ(screens_.shown(), HostScreens::Screen::PAUSE);
    ASSERT_TRUE(screens_.askBeforeClosing());
    step();
    pressButton("leave");
    EXPECT_EQ(codes_, (std::vector<int>{100, 120}));  // the game left as a quit leaves it
    EXPECT_EQ(ended_, 1);
    EXPECT_EQ(menus_, 0);

    HostScreens portuguese{engine::LanguageType::PORTUGUESE, {"Ana", "Rui"}};
    portuguese.matchRunning = [] { return true; };
    ASSERT_TRUE(portuguese.askBeforeClosing());
    step();
    EXPECT_EQ(portuguese.describe()["title"], "SAIR DO JOGO?");
    portuguese.dismiss();
}

// Unlike a running match, a drill is left without a question: one press raises 120 and calls
// toMenu.
TEST_F(ShellScreensTest, ADrillIsLeftForTheMenuFromItsDescription) {
    screens_.description(0);
    EXPECT_EQ(buttonIds(), (std::vector<std::string>{"resume", "menu"}));
    pressButton("menu");
    EXPECT_EQ(codes_, std::vector<int>{120});
    EXPECT_EQ(menus_, 1);
    EXPECT_EQ(ended_, 0);
}

TEST_F(ShellScreensTest, WithoutAMenuFullTimeQuitsTheProgram) {
    HostScreens screens(engine::LanguageType::ENGLISH, {"Ana", "Rui"});
    screens.raise = [this](int code) { codes_.push_back(code); };
    screens.endProgram = [this] { ++ended_; };
    screens.statistics(values_, false);
    EXPECT_EQ(screens.describe()["buttons"].size(), 1u);
    screens.backKey();
    step();
    EXPECT_EQ(codes_, std::vector<int>{120});
    EXPECT_EQ(ended_, 1);
}

}  // namespace

namespace {

void findLabels(const engine::Node* node, const std::vector<std::string>& texts,
                std::vector<const engine::Label*>& out) {
    for (const engine::Node* child : node->getChildren()) {
        if (auto* label = dynamic_cast<const engine::Label*>(child))
            if (std::find(texts.begin(), texts.end(), label->getString()) != texts.end())
                out.push_back(label);
        findLabels(child, texts, out);
    }
}

// A panel's lines, and its row of buttons, are drawn at one size: the one the longest needs.
TEST_F(ShellScreensTest, APanelsLinesAndButtonsEachShareOneSize) {
    for (int drill = 0; drill < 5; ++drill) {
        SCOPED_TRACE("drill " + std::to_string(drill));
        screens_.description(drill);
        step();
        const std::vector<std::string> lines =
            TrainingScreens::drillHelp(drill, engine::LanguageType::ENGLISH);
        std::vector<const engine::Label*> shown;
        findLabels(engine::Director::getInstance()->getRunningScene(), lines, shown);
        ASSERT_EQ(shown.size(), lines.size());
        for (const engine::Label* label : shown) EXPECT_FLOAT_EQ(label->getScaleX(), shown[0]->getScaleX());
        screens_.dismiss();
        step();
    }
    screens_.statistics(values_, false);
    step();
    std::vector<std::string> captions;
    const nlohmann::ordered_json shownButtons = screens_.describe()["buttons"];
    for (auto& [id, button] : shownButtons.items()) captions.push_back(button["label"]);
    std::vector<const engine::Label*> buttons;
    findLabels(engine::Director::getInstance()->getRunningScene(), captions, buttons);
    ASSERT_EQ(buttons.size(), 3u);
    for (const engine::Label* label : buttons) EXPECT_FLOAT_EQ(label->getScaleX(), buttons[0]->getScaleX());
}

}  // namespace

namespace {

class HowToPlayOverlayTest : public HeadlessFixture {
  protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        runScene(engine::Scene::create());
        step();
    }
};

TEST_F(HowToPlayOverlayTest, TakesEveryKeyAndClosesOnceWhenTwoComeInOneFrame) {
    int closed = 0;
    showHowToPlayOverlay(GameSettings{}, [&closed] { ++closed; });
    step();
    // Enter and Escape reach it before its close has run: it closes once, and is gone.
    key(KeyCode::ENTER);
    key(KeyCode::BACK);
    step(3);
    EXPECT_EQ(closed, 1);
    key(KeyCode::BACK);
    step(2);
    EXPECT_EQ(closed, 1);
}

}  // namespace
