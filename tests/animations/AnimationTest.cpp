// Goal lettering, warning banners and the period-message queue on a real game layer, with the engine's
// actions stepped frame by frame (1/30 s) and the audio engine's log of what was played.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "animations/AnimationDrawer.h"
#include "animations/SchedulerAnimation.h"
#include "config/GlobalResources.h"
#include "config/Resources.h"
#include "engine/audio/AudioEngine.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "scenes/PitchLayer.h"
#include "support/HeadlessFixture.h"

namespace {

// Turns frame counts into seconds: 30 steps are 1 s, and the step(120) used between cases is 4 s,
// longer than the 2.8 s after which the slowest text is expected to leave.
constexpr float FRAME = 1.0f / 30.0f;

// Shared base of the tests below. layer is null until start() has run, so each test calls it
// before using the helpers.
class AnimationTest : public HeadlessFixture {
  protected:
    // Selects the language before the scene is built, then runs the scene. It returns void because
    // the ASSERT_ macros can only be used in such functions.
    void start(engine::LanguageType language = engine::LanguageType::ENGLISH) {
        engine::Director::getInstance()->setCurrentLanguage(language);
        engine::Scene* scene = PitchLayer::scene();
        ASSERT_NE(scene, nullptr);
        // The scene's first child is expected to be the game layer; a child of another type gives
        // null and fails the next check.
        layer = dynamic_cast<BaseLayer*>(scene->getChildren().front());
        ASSERT_NE(layer, nullptr);
        runScene(scene);
        // Cleared after the scene has started, so whistles() counts only what the test itself
        // triggers.
        engine::AudioEngine::getInstance()->clearPlayLog();
    }

    /// The warning labels on the layer (tag 40), in the order they were added.
    std::vector<engine::Label*> warningLabels() const {
        // Holds front texts and shadows alike, so one warning on screen gives two entries.
        std::vector<engine::Label*> out;
        for (engine::Node* child : layer->getChildren())
            if (child->getTag() == 40)
                if (auto* label = dynamic_cast<engine::Label*>(child)) out.push_back(label);
        return out;
    }

    /// Texts of the front warning labels (z 41), in the order they were added.
    std::vector<std::string> warningTexts() const {
        std::vector<std::string> out;
        for (engine::Label* label : warningLabels())
            if (label->getLocalZOrder() == 41) out.push_back(label->getString());
        return out;
    }

    // Counts the whistles logged since start(), so a test with several rounds has to compare
    // against an earlier count. Along the way it checks that each one is played once through, at
    // normal pitch, centred and at full gain.
    int whistles() const {
        int n = 0;
        for (const auto& record : engine::AudioEngine::getInstance()->getPlayLog())
            if (record.path == Resources::SOUND_WHISTLE) {
                EXPECT_FALSE(record.loop);
                EXPECT_EQ(record.pitch, 1.0f);
                EXPECT_EQ(record.pan, 0.0f);
                EXPECT_EQ(record.gain, 1.0f);
                ++n;
            }
        return n;
    }

    BaseLayer* layer = nullptr;
};

TEST_F(AnimationTest, AMessageAskedForTwiceBeforeAFrameIsShownOnce) {
    start();
    SchedulerAnimation queue;
    // No frame is stepped between the two requests, so both are waiting when execute() runs and
    // must merge into one message with one whistle.
    queue.scheduleAnimation(ANIMATION_END_OF_PERIOD);
    queue.scheduleAnimation(ANIMATION_END_OF_PERIOD);
    queue.execute(layer->animationDrawer.get());
    EXPECT_EQ(warningTexts(),
              std::vector<std::string>{GlobalResources::getResourceEn(GlobalResources::TEXT_END_OF_PERIOD)});
    EXPECT_EQ(warningLabels().size(), 2u) << "text and shadow";
    EXPECT_EQ(whistles(), 1);

    // The first execute() must have cleared the request. A second showing would add another
    // whistle, even if the label count stayed at two.
    queue.execute(layer->animationDrawer.get());
    EXPECT_EQ(warningLabels().size(), 2u) << "nothing is left pending";
    EXPECT_EQ(whistles(), 1);
}

// A warning arriving while another still shows takes its place (text and shadow, whichever kind came
// first): the foul at the end of a period, the period message over an own goal.
TEST_F(AnimationTest, AWarningStillShownGivesWayToTheNextOne) {
    start();
    using R = GlobalResources::Resource;
    // An own goal may come first in a pair but not second: its transparent shadow stays on the
    // layer and would fail the empty check of a following round.
    const std::pair<R, R> pairs[] = {{R::TEXT_FOUL, R::TEXT_END_OF_PERIOD},
                                     {R::TEXT_END_OF_PERIOD, R::TEXT_FOUL},
                                     {R::TEXT_OWN_GOAL, R::TEXT_HALF_TIME}};
    for (const auto& [first, second] : pairs) {
        step(120);
        ASSERT_TRUE(warningLabels().empty());
        layer->animationDrawer->warningAnimation(GlobalResources::getResourceEn(first));
        // Five frames are about 0.17 s, well inside the life of the first warning, so the second
        // has to replace it.
        step(5);
        layer->animationDrawer->warningAnimation(GlobalResources::getResourceEn(second));
        EXPECT_EQ(warningTexts(), std::vector<std::string>{GlobalResources::getResourceEn(second)});
        EXPECT_EQ(warningLabels().size(), 2u) << "the first one's shadow went with it";
    }
}

TEST_F(AnimationTest, HalfTimeIsShownWithoutAWhistleAndPendingMessagesRunInTheirFixedOrder) {
    start();
    SchedulerAnimation queue;
    queue.scheduleAnimation(ANIMATION_HALF_TIME);
    queue.execute(layer->animationDrawer.get());
    EXPECT_EQ(warningTexts(),
              std::vector<std::string>{GlobalResources::getResourceEn(GlobalResources::TEXT_HALF_TIME)});
    // The layer starts with an empty log, so this shows that half time itself is silent.
    EXPECT_EQ(whistles(), 0);

    // Messages pending together play in the order 0, 1, 3, 2, 4, each giving way to the next: the one
    // left on screen is the later of each pair, and every one but half time whistles.
    struct Case {
        std::vector<int> pending;
        GlobalResources::Resource left;
        int whistles;
    };
    // Each row schedules its messages out of playing order, so the result cannot come from the
    // order of the requests. For {2, 3}, message 3 plays first with a whistle and 2 follows
    // silently, leaving half time and a count of 1. The last row has all five messages, of which
    // four whistle.
    const Case cases[] = {{{1, 0}, GlobalResources::TEXT_SECOND_PERIOD, 2},
                          {{3, 1}, GlobalResources::TEXT_END_OF_PERIOD, 2},
                          {{2, 3}, GlobalResources::TEXT_HALF_TIME, 1},
                          {{4, 2}, GlobalResources::TEXT_EXTRA_TIME, 1},
                          {{4, 3, 2, 1, 0, 5, -1}, GlobalResources::TEXT_EXTRA_TIME, 4}};  // 5, -1: ignored
    for (const Case& c : cases) {
        step(120);  // the earlier labels are gone
        ASSERT_TRUE(warningLabels().empty());
        // The log is not cleared between rounds, so only the difference belongs to this case.
        const int before = whistles();
        for (int type : c.pending) queue.scheduleAnimation(AnimationType(type));
        queue.execute(layer->animationDrawer.get());
        EXPECT_EQ(warningTexts(), std::vector<std::string>{GlobalResources::getResourceEn(c.left)});
        EXPECT_EQ(whistles() - before, c.whistles);
        // The drawer's own pointer must agree with the label found on the layer.
        EXPECT_EQ(layer->animationDrawer->textLabel->getString(), GlobalResources::getResourceEn(c.left));
    }

    SchedulerAnimation idle;
    idle.scheduleAnimation(ANIMATION_FIRST_PERIOD);
    // The request must survive a call without a drawer instead of being dropped.
    idle.execute(nullptr);
    EXPECT_TRUE(idle.pending[ANIMATION_FIRST_PERIOD]) << "no drawer: nothing happens";
}

// One language's expected lettering. slots and x run in parallel: x[k] is the centre of the letter
// in slots[k].
struct LanguageCase {
    engine::LanguageType language;
    // Values from 0 to 4; the yellow copy of a letter sits five places further on in the drawer's
    // array.
    std::vector<int> slots;  // letters used, blue ones
    std::vector<float> x;    // their centres on a 1280-point-wide window
    float scale;             // final scale on a 720-point-high window
};

// Runs the lettering test once per language with the fixture's helpers.
class GoalLetteringTest : public AnimationTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(GoalLetteringTest, LettersDropInOneAfterAnotherAndTheYellowCopiesBlinkOverThem) {
    const LanguageCase& c = GetParam();
    start(c.language);
    AnimationDrawer& drawer = *layer->animationDrawer;
    drawer.addGoalSprites();

    std::vector<engine::Sprite*> blue, yellow;
    // Slots a language does not use must be null in both colours. Portuguese leaves out slot 2 and
    // therefore also 7.
    for (int slot = 0; slot < 5; ++slot) {
        const bool used = std::find(c.slots.begin(), c.slots.end(), slot) != c.slots.end();
        EXPECT_EQ(drawer.letters[slot] != nullptr, used) << "blue slot " << slot;
        EXPECT_EQ(drawer.letters[slot + 5] != nullptr, used) << "yellow slot " << slot;
    }
    for (size_t k = 0; k < c.slots.size(); ++k) {
        engine::Sprite* b = drawer.letters[c.slots[k]];
        engine::Sprite* y = drawer.letters[c.slots[k] + 5];
        ASSERT_NE(b, nullptr);
        ASSERT_NE(y, nullptr);
        EXPECT_NEAR(b->getPositionX(), c.x[k], 0.05f);
        EXPECT_FLOAT_EQ(b->getPositionY(), 360.0f);
        EXPECT_EQ(y->getPosition(), b->getPosition());
        EXPECT_EQ(b->getOpacity(), 0);
        // Depth follows the position in the word, not the slot number. English has blue letters at
        // 40 to 44 and yellow at 45 to 49; Portuguese, with four letters, has 40 to 43 and 44 to
        // 47. Each yellow letter thus lies above all the blue ones.
        EXPECT_EQ(b->getLocalZOrder(), 40 + int(k));
        EXPECT_EQ(y->getLocalZOrder(), 40 + int(c.slots.size() + k));
        EXPECT_EQ(b->getParent(), layer);
        blue.push_back(b);
        yellow.push_back(y);
    }

    drawer.goalAnimation();
    // First time (seconds after the start) at which each blue letter is drawn at all.
    std::vector<float> blueStarts(blue.size(), -1.0f);
    // Steps one frame at a time up to 1.0 s and keeps the first moment at which each letter has
    // any opacity.
    for (int f = 1; f <= 30; ++f) {
        step(1);
        for (size_t k = 0; k < blue.size(); ++k)
            if (blueStarts[k] < 0 && blue[k]->getOpacity() > 0) blueStarts[k] = f * FRAME;
    }
    // Letter k appears during the first frame after 0.2 k s.
    for (size_t k = 0; k < blue.size(); ++k) {
        // Letter 2 is due after 0.4 s, so it may first be seen at frame 12 or 13 (0.4 or 0.433 s).
        // A letter that never appeared still holds -1 and fails here, even letter 0. The small
        // margin absorbs float rounding.
        EXPECT_GT(blueStarts[k], 0.2f * k - 1e-4f) << "letter " << k;
        EXPECT_LE(blueStarts[k], 0.2f * k + FRAME + 1e-4f) << "letter " << k;
    }
    // The spread between first and last is 0.8 s for five letters and 0.6 s for four. Half a frame
    // of tolerance means the frame count between them must match exactly.
    const float lastAfterFirst = blueStarts.back() - blueStarts.front();
    EXPECT_NEAR(lastAfterFirst, 0.2f * (blue.size() - 1), FRAME / 2);

    // At 1.0 s every blue letter is in, full size; no yellow letter yet.
    for (engine::Sprite* b : blue) {
        EXPECT_EQ(b->getOpacity(), 255);
        EXPECT_NEAR(b->getScale(), c.scale, 1e-4f);
    }
    for (engine::Sprite* y : yellow) EXPECT_EQ(y->getOpacity(), 0);

    // The yellow copies blink four times between 1.0 and 2.6 s.
    int yellowRises = 0;
    // Counts changes from hidden to visible, so a blink lasting several frames counts once. Only
    // the first yellow letter is followed; the others are checked for their final opacity.
    bool wasVisible = false;
    for (int f = 31; f <= 80; ++f) {
        step(1);
        const bool visible = yellow.front()->getOpacity() > 128;
        if (visible && !wasVisible) ++yellowRises;
        wasVisible = visible;
    }
    EXPECT_EQ(yellowRises, 4);
    for (engine::Sprite* y : yellow) EXPECT_EQ(y->getOpacity(), 0) << "ends transparent";
    for (engine::Sprite* b : blue) EXPECT_EQ(b->getOpacity(), 255) << "blue letters stay until 3.0 s";

    // Frames 81 to 99. The letters turn transparent but keep their parent, so they can be used
    // again without being added anew.
    step(19);  // 3.3 s
    for (engine::Sprite* b : blue) {
        EXPECT_EQ(b->getOpacity(), 0) << "gone at 3.2 s";
        EXPECT_EQ(b->getParent(), layer) << "kept for the next goal";
    }
}

// The third Portuguese letter (slot 3) stands where English has its third (slot 2), so positions
// go by order in the word. The final scales come to about 0.422 and 0.457.
INSTANTIATE_TEST_SUITE_P(Languages, GoalLetteringTest,
                         ::testing::Values(LanguageCase{engine::LanguageType::ENGLISH,
                                                        {0, 1, 2, 3, 4},
                                                        {448.0f, 597.12f, 725.76f, 854.4f, 937.856f},
                                                        720 * 0.6f / 1024},
                                           LanguageCase{engine::LanguageType::PORTUGUESE,
                                                        {0, 1, 3, 4},
                                                        {448.0f, 597.12f, 725.76f, 809.216f},
                                                        720 * 0.65f / 1024}),
                         [](const auto& info) {
                             // gtest needs a distinct name for each parameter, so a further
                             // language needs its own branch here.
                             return info.param.language == engine::LanguageType::ENGLISH ? "English"
                                                                                         : "Portuguese";
                         });

// Follows one foul warning from its first look through the shake to its removal, comparing
// positions with the starting ones at both ends.
TEST_F(AnimationTest, FoulWarningShakesAndEndsExactlyWhereItStarted) {
    start();
    AnimationDrawer& drawer = *layer->animationDrawer;
    drawer.warningAnimation(GlobalResources::getResource(GlobalResources::TEXT_FOUL));
    engine::Label* text = drawer.textLabel;
    engine::Label* shadow = drawer.shadowLabel;
    ASSERT_NE(text, nullptr);
    ASSERT_NE(shadow, nullptr);
    // The labels are read after they leave the layer, so the test holds its own reference. Each
    // retain() needs its release() at the end.
    text->retain();
    shadow->retain();

    EXPECT_EQ(text->getString(), "FOUL");
    EXPECT_EQ(text->getOutlineSize(), 3);
    EXPECT_EQ(shadow->getTextColor(), engine::Color4B::BLACK);
    EXPECT_FLOAT_EQ(text->getFontSize(), 125.0f);
    // The text sits at the centre of the 1280 by 720 window, its shadow 5 to the right and 5
    // below.
    const engine::Vec2 textStart(640, 360), shadowStart(645, 355);
    EXPECT_EQ(text->getPosition(), textStart);
    EXPECT_EQ(shadow->getPosition(), shadowStart);
    EXPECT_EQ(text->getLocalZOrder(), 41);
    EXPECT_EQ(shadow->getLocalZOrder(), 40);

    float widestText = 0, widestShadow = 0;
    int framesOff = 0;
    // Fifteen frames reach 0.5 s, the end of the shake. Only x may move; y is checked in each
    // frame.
    for (int f = 1; f <= 15; ++f) {  // the shake lasts from 0.1 to 0.5 s
        step(1);
        widestText = std::max(widestText, std::abs(text->getPositionX() - textStart.x));
        widestShadow = std::max(widestShadow, std::abs(shadow->getPositionX() - shadowStart.x));
        if (text->getPositionX() != textStart.x) ++framesOff;
        EXPECT_FLOAT_EQ(text->getPositionY(), textStart.y);
    }
    // The limits hold the shake between two extremes: the text must be off its place in at least
    // six frames and by more than 2 points, but by no more than 10, and the shadow by no more than
    // 5.
    EXPECT_GT(framesOff, 5) << "it shakes";
    EXPECT_LE(widestText, 10.0f + 1e-3f);
    EXPECT_GT(widestText, 2.0f);
    EXPECT_LE(widestShadow, 5.0f + 1e-3f);
    // Back at the exact start, so the offsets of the shake must not add up to a drift.
    EXPECT_EQ(text->getPosition(), textStart) << "back at the start after the shake";
    EXPECT_EQ(shadow->getPosition(), shadowStart);

    // 29 frames in all here and 31 after the next step, which brackets the removal at 1.0 s.
    step(14);  // 0.97 s: fading out, still on the layer
    EXPECT_EQ(text->getParent(), layer);
    EXPECT_LT(text->getOpacity(), 255);
    step(2);  // 1.03 s
    EXPECT_EQ(text->getParent(), nullptr) << "removed at 1.0 s";
    EXPECT_EQ(shadow->getParent(), nullptr);
    EXPECT_EQ(text->getPosition(), textStart);
    EXPECT_EQ(shadow->getPosition(), shadowStart);
    text->release();
    shadow->release();
}

// One kind of warning and the times at which its two labels are expected to lose their parent.
struct WarningCase {
    GlobalResources::Resource text;
    float textGoneAfter;    // seconds
    float shadowGoneAfter;  // seconds; < 0: stays, transparent
};

class WarningLifetimeTest : public AnimationTest, public ::testing::WithParamInterface<WarningCase> {};

// Watches both labels for 4 s and notes when each one leaves the layer.
TEST_P(WarningLifetimeTest, EachKindOfWarningLeavesTheLayerOnTime) {
    const WarningCase& c = GetParam();
    start();
    AnimationDrawer& drawer = *layer->animationDrawer;
    drawer.warningAnimation(GlobalResources::getResource(c.text));
    engine::Label* text = drawer.textLabel;
    engine::Label* shadow = drawer.shadowLabel;
    text->retain();
    shadow->retain();
    // -1 means not gone yet. The loop sets each time once, at the first frame without a parent.
    float textGone = -1, shadowGone = -1;
    int shadowMaxOpacity = 0;
    for (int f = 1; f <= 120; ++f) {
        step(1);
        if (textGone < 0 && !text->getParent()) textGone = f * FRAME;
        if (shadowGone < 0 && !shadow->getParent()) shadowGone = f * FRAME;
        shadowMaxOpacity = std::max<int>(shadowMaxOpacity, shadow->getOpacity());
    }
    EXPECT_GT(textGone, c.textGoneAfter - 1e-3f);
    // Removal can only be seen at the end of a frame, hence the allowance of one. An own goal due
    // at 2.12 s falls between frames 63 and 64 and is seen at 2.133 s.
    EXPECT_LE(textGone, c.textGoneAfter + FRAME + 1e-3f);
    // A negative time marks the own goal: its shadow keeps its parent for the whole run and stays
    // at opacity 0.
    if (c.shadowGoneAfter < 0) {
        EXPECT_EQ(shadowGone, -1.0f) << "the shadow stays";
        EXPECT_EQ(shadowMaxOpacity, 0) << "and is never seen";
    } else {
        EXPECT_GT(shadowGone, c.shadowGoneAfter - 1e-3f);
        EXPECT_LE(shadowGone, c.shadowGoneAfter + FRAME + 1e-3f);
        EXPECT_EQ(shadowMaxOpacity, 255);
    }
    text->release();
    shadow->release();
}

INSTANTIATE_TEST_SUITE_P(Kinds, WarningLifetimeTest,
                         ::testing::Values(WarningCase{GlobalResources::TEXT_FOUL, 1.0f, 1.0f},
                                           WarningCase{GlobalResources::TEXT_OWN_GOAL, 2.12f, -1.0f},
                                           WarningCase{GlobalResources::TEXT_HALF_TIME, 2.8f, 2.0f}));

// The warning's labels are kept and shown again: each showing looks as a new label would, whatever
// the one before it left (a dark red text, a rim, a grown scale, a shake), whether it had gone or not.
TEST_F(AnimationTest, AWarningShownAgainOnTheKeptLabelsLooksAsNew) {
    start();
    AnimationDrawer& drawer = *layer->animationDrawer;
    using R = GlobalResources::Resource;
    struct Case {
        R text;
        // Added to the 12 frames stepped in each round. Half time is thus cut off after 57 frames
        // (1.9 s), before its shadow goes at 2.0 s, and the foul after 12 (0.4 s), inside its
        // shake.
        int wait;  // frames before the next one
        engine::Color4B color;
        int outline;
    };
    // The order matters, because each row checks that the one before left no trace: the white text
    // without a rim follows the dark red one with a rim, the foul follows the grown text, and the
    // second period starts from a label caught in mid-shake.
    const Case cases[] = {{R::TEXT_OWN_GOAL, 120, engine::Color4B(158, 0, 0, 255), 3},
                          {R::TEXT_HALF_TIME, 45, engine::Color4B::WHITE, 0},  // still growing
                          {R::TEXT_FOUL, 0, engine::Color4B::WHITE, 3},        // mid-shake
                          {R::TEXT_SECOND_PERIOD, 120, engine::Color4B::WHITE, 0},
                          {R::TEXT_FOUL, 0, engine::Color4B::WHITE, 3}};
    engine::Label* kept = nullptr;
    for (const Case& c : cases) {
        drawer.warningAnimation(GlobalResources::getResource(c.text));
        engine::Label* text = drawer.textLabel;
        engine::Label* shadow = drawer.shadowLabel;
        const std::string name = GlobalResources::getResource(c.text);
        // The first round has nothing to compare with; later ones must get the same label object
        // back.
        if (kept) {
            EXPECT_EQ(text, kept) << name << ": the kept label is shown again";
        }
        kept = text;
        EXPECT_EQ(warningTexts(), std::vector<std::string>{name});
        EXPECT_EQ(text->getTextColor(), c.color) << name;
        EXPECT_EQ(text->getOutlineSize(), c.outline) << name;
        EXPECT_EQ(text->getScale(), 1.0f) << name;
        // Read before any frame is stepped, so the values are those set by warningAnimation()
        // itself.
        EXPECT_EQ(text->getOpacity(), 0) << name;
        EXPECT_EQ(text->getPosition(), engine::Vec2(640, 360)) << name;
        // Exactly one action: a second would mean that the previous animation still runs on the
        // reused label.
        EXPECT_EQ(text->getNumberOfRunningActions(), 1u) << name;
        EXPECT_EQ(shadow->getTextColor(), engine::Color4B::BLACK) << name;
        EXPECT_EQ(shadow->getOutlineSize(), 0) << name;
        EXPECT_EQ(shadow->getScale(), 1.0f) << name;
        EXPECT_EQ(shadow->getPosition(), engine::Vec2(645, 355)) << name;
        step(12);
        EXPECT_GT(text->getOpacity(), 0) << name << ": it fades in";
        step(c.wait);
    }
}

TEST_F(AnimationTest, OwnGoalWarningIsDarkRedWithABlackRimAndPeriodMessagesGrow) {
    start();
    AnimationDrawer& drawer = *layer->animationDrawer;
    drawer.warningAnimation(GlobalResources::getResource(GlobalResources::TEXT_OWN_GOAL));
    EXPECT_EQ(drawer.textLabel->getTextColor(), engine::Color4B(158, 0, 0, 255));
    EXPECT_EQ(drawer.textLabel->getOutlineSize(), 3);

    // Asked for without a step in between, so the own goal's rim must be cleared from a label
    // still on screen.
    drawer.warningAnimation(GlobalResources::getResource(GlobalResources::TEXT_FIRST_PERIOD));
    engine::Label* text = drawer.textLabel;
    EXPECT_EQ(text->getOutlineSize(), 0);
    // At 1.0 s the text still has its normal size; by 2.0 s it must have grown to between 1.2 and
    // 1.3.
    step(30);
    EXPECT_NEAR(text->getScale(), 1.0f, 1e-3f);
    step(30);
    EXPECT_GT(text->getScale(), 1.2f);
    EXPECT_LT(text->getScale(), 1.3f);
}

}  // namespace
