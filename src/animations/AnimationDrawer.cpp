/*
 * Draws two kinds of message over a layer: the goal lettering and the centred warnings. The
 * lettering takes two calls: addGoalSprites() places transparent blue and yellow sprites in the
 * shared letters array, and goalAnimation() then runs their timed fades; both pick the word by the
 * current language. warningAnimation() shows a text and its shadow, choosing the movement by
 * comparing the text with known resources. Its two labels are kept between warnings, and
 * readyLabel() resets or replaces them before they are shown again.
 */
#include "animations/AnimationDrawer.h"

#include <vector>

#include "config/CurrentLanguage.h"
#include "config/GlobalResources.h"
#include "config/Resources.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/node/Director.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "scenes/BaseLayer.h"

namespace {

/// Seconds of every fade and scale step of the goal lettering.
constexpr float GOAL_STEP = 0.2f;
/// Tag of both warning labels.
constexpr int WARNING_TAG = 40;
// The warning text stands above its shadow.
constexpr int WARNING_TEXT_Z = 41;

// One letter of the word, drawn twice at the same spot. Slot 3, for example, stands for letters[3]
// in blue and letters[8] in yellow. In both tables the lowest yellow z is above the highest blue
// one, so the yellow copies cover all the blue letters.
struct LetterPlace {
    int slot;      ///< index into AnimationDrawer::letters of the blue letter (yellow: slot + 5)
    float offset;  ///< x offset as a share of the window width
    int blueZ, yellowZ;
};

// The order of the entries sets the timing as well: animateLetters() delays by position in this
// list, not by slot.
const std::vector<LetterPlace>& englishLetters() {
    static const std::vector<LetterPlace> places = {{0, 0.0f, 40, 45},
                                                    {1, 0.1165f, 41, 46},
                                                    {2, 0.217f, 42, 47},
                                                    {3, 0.3175f, 43, 48},
                                                    {4, 0.3827f, 44, 49}};
    return places;
}

/// "GOL!": no A.
const std::vector<LetterPlace>& portugueseLetters() {
    // Slots 2 and 7 stay null for this word. The L moves into the A's place at 0.217, and the
    // exclamation mark keeps its distance of 0.0652 from the L, as in the English table.
    static const std::vector<LetterPlace> places = {
        {0, 0.0f, 40, 44}, {1, 0.1165f, 41, 45}, {3, 0.217f, 42, 46}, {4, 0.2822f, 43, 47}};
    return places;
}

// The five blue pictures come first and the yellow ones follow in the same order, which the slot +
// 5 rule relies on. The slot is not checked and must be 0 to 9.
const std::string& letterPicture(int slot) {
    static const std::string* pictures[10] = {
        &Resources::MESSAGE_BLUE_G,           &Resources::MESSAGE_BLUE_O,
        &Resources::MESSAGE_BLUE_A,           &Resources::MESSAGE_BLUE_L,
        &Resources::MESSAGE_BLUE_EXCLAMATION, &Resources::MESSAGE_YELLOW_G,
        &Resources::MESSAGE_YELLOW_O,         &Resources::MESSAGE_YELLOW_A,
        &Resources::MESSAGE_YELLOW_L,         &Resources::MESSAGE_YELLOW_EXCLAMATION};
    return *pictures[slot];
}

bool portuguese() {
    return currentLanguage() == engine::LanguageType::PORTUGUESE;
}

/// Right, back, back, right: a horizontal shake of `amplitude` points that ends where it started.
engine::FiniteTimeAction* shake(float amplitude, unsigned int times) {
    // One round takes 4 * 0.02 = 0.08 s, so 5 rounds last 0.4 s and 9 rounds 0.72 s. The moves are
    // relative, so the label may stand anywhere.
    return engine::Repeat::create(
        engine::Sequence::create(engine::MoveBy::create(0.02f, engine::Vec2(amplitude, 0)),
                                 engine::MoveBy::create(0.02f, engine::Vec2(-amplitude, 0)),
                                 engine::MoveBy::create(0.02f, engine::Vec2(-amplitude, 0)),
                                 engine::MoveBy::create(0.02f, engine::Vec2(amplitude, 0))),
        times);
}

/// Scales to 1.0 over 1 s, then grows to 1.5 over 2 s.
engine::FiniteTimeAction* grow() {
    // On a label whose scale is already 1.0, as readyLabel() leaves it, the first step changes
    // nothing and acts as a wait of 1 s.
    return engine::Sequence::create(engine::ScaleTo::create(1.0f, 1.0f), engine::ScaleTo::create(2.0f, 1.5f));
}

}  // namespace

// The language is read here and again in goalAnimation(), so it should not change between the two
// calls: slots and delays come from the table of the language found at that moment.
void AnimationDrawer::addGoalSprites() {
    if (portuguese())
        addGoalSpritesPt();
    else
        addGoalSpritesEn();
}

namespace {

// Old letters are taken off first, so a second goal does not pile new sprites on the old ones. The
// array holds plain pointers to sprites that the layer keeps alive, and without a layer it ends up
// all null.
void placeLetters(BaseLayer* layer, std::array<engine::Sprite*, 10>& letters,
                  const std::vector<LetterPlace>& places) {
    for (engine::Sprite*& letter : letters) {
        if (letter && layer) layer->removeChild(letter);
        letter = nullptr;
    }
    if (!layer) return;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    for (const LetterPlace& place : places) {
        // The word starts at 35% of the width. In a 1280x720 window the O stands at 448 + 0.1165 *
        // 1280 = 597.12, at height 360.
        const engine::Vec2 position(0.35f * win.width + win.width * place.offset, win.height / 2);
        for (int yellow = 0; yellow < 2; ++yellow) {
            const int slot = place.slot + yellow * 5;
            engine::Sprite* letter = engine::Sprite::create(letterPicture(slot));
            // The slot stays null when a picture can't be made, and animateLetters() passes over
            // it.
            if (!letter) continue;
            letter->setPosition(position);
            letter->setOpacity(0);
            layer->addChild(letter, yellow ? place.yellowZ : place.blueZ);
            letters[slot] = letter;
        }
    }
}

/// Blue letters drop in one after another and stay until 3.0 s; the yellow copies blink four times
/// over them from 1.0 s to 2.6 s. `scale` is the letters' final scale.
void animateLetters(std::array<engine::Sprite*, 10>& letters, const std::vector<LetterPlace>& places,
                    float scale) {
    for (size_t k = 0; k < places.size(); ++k) {
        const int slot = places[k].slot;
        // Letters start 0.2 s apart: the first at 0 s, the fifth at 0.8 s.
        const float start = GOAL_STEP * float(k);
        if (engine::Sprite* blue = letters[slot]) {
            // Clearing running actions, scale and opacity lets the same sprites be animated again
            // from the start.
            blue->stopAllActions();
            blue->setScale(1.0f);
            blue->setOpacity(0);
            // Visible until 1.0 s after the start, then 2 s more, then gone.
            const float hold = 3.0f - (start + GOAL_STEP);
            blue->runAction(engine::Sequence::create(
                start > 0 ? engine::DelayTime::create(start) : nullptr,
                engine::Spawn::create(engine::ScaleTo::create(GOAL_STEP, scale),
                                      engine::FadeIn::create(GOAL_STEP)),
                hold > 0 ? engine::DelayTime::create(hold) : nullptr, engine::FadeOut::create(GOAL_STEP)));
        }
        if (engine::Sprite* yellow = letters[slot + 5]) {
            yellow->stopAllActions();
            yellow->setScale(1.0f);
            yellow->setOpacity(0);
            // Eight steps of 0.2 s make 1.6 s after the 1.0 s delay. The yellow letters don't use
            // the stagger and blink in unison. The last step leaves them transparent but still on
            // the layer, until placeLetters() next removes them.
            std::array<engine::FiniteTimeAction*, 8> blinks;
            for (size_t i = 0; i < blinks.size(); i += 2) {
                blinks[i] = engine::FadeIn::create(GOAL_STEP);
                blinks[i + 1] = engine::FadeOut::create(GOAL_STEP);
            }
            yellow->runAction(engine::Sequence::create(
                engine::DelayTime::create(1.0f),
                engine::Spawn::create(engine::ScaleTo::create(GOAL_STEP, scale),
                                      engine::Sequence::createWithList(blinks.data(), blinks.size()))));
        }
    }
}

}  // namespace

void AnimationDrawer::addGoalSpritesEn() {
    placeLetters(layer, letters, englishLetters());
}

void AnimationDrawer::addGoalSpritesPt() {
    placeLetters(layer, letters, portugueseLetters());
}

void AnimationDrawer::goalAnimation() {
    if (portuguese())
        goalAnimationPt();
    else
        goalAnimationEn();
}

void AnimationDrawer::goalAnimationEn() {
    const float height = engine::Director::getInstance()->getWinSize().height;
    // The final scale follows the window height: 720 gives 720 * 0.6 / 1024 = 0.42, so letters
    // shrink from full size as they fade in.
    animateLetters(letters, englishLetters(), height * 0.6f / 1024.0f);
}

void AnimationDrawer::goalAnimationPt() {
    const float height = engine::Director::getInstance()->getWinSize().height;
    animateLetters(letters, portugueseLetters(), height * 0.65f / 1024.0f);
}

// Gives back the references readyLabel() took. A label still on the layer lives on through the
// layer's own reference.
AnimationDrawer::~AnimationDrawer() {
    if (shownText) shownText->release();
    if (shownShadow) shownShadow->release();
}

// The labels leave the layer but stay in shownText and shownShadow for reuse. Their actions must
// stop too, or a RemoveSelf left from the old warning could take the reused label away early. The
// parent check covers a warning that has already removed itself.
void AnimationDrawer::removeShownWarning() {
    for (engine::Label* label : {shownText, shownShadow}) {
        if (!label) continue;
        label->stopAllActions();
        if (label->getParent()) label->removeFromParent();
    }
}

// The reference parameter lets this replace the drawer's own pointer. A count of 2 is accepted
// while the pool holds the label; the same count outside the pool means another holder, so a new
// label is made. The result is null if creation fails, and the next call then tries again.
engine::Label* AnimationDrawer::readyLabel(engine::Label*& kept, const std::string& text, float fontSize) {
    // Shown again only when nothing but this drawer (and the frame's autorelease pool, for a label made
    // in this frame) holds it: whoever else does keeps the label as it was.
    if (kept &&
        kept->getReferenceCount() != 1u + (engine::AutoreleasePool::getInstance().contains(kept) ? 1u : 0u)) {
        kept->release();
        kept = nullptr;
    }
    if (!kept) {
        kept = engine::Label::createWithTTF(text, Resources::FONT_EDOSZ, fontSize, engine::Size::ZERO,
                                            engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
        if (kept) kept->retain();
        return kept;
    }
    engine::Label* label = kept;
    // Its picture is made now, as a new label's is, rather than in the frame that first draws it.
    label->treatAsNew();
    // From here on, everything an earlier warning may have changed goes back to its starting
    // value: the colour and rim of an own goal, the growth of a period message, the opacity left
    // by a fade. Position is left to the caller.
    label->setString(text);
    if (label->getFontSize() != fontSize) label->setFontSize(fontSize);
    label->setTextColor(engine::Color4B::WHITE);
    if (label->getOutlineSize() != 0) label->disableOutline();
    label->setScale(1.0f);
    label->setRotation(0.0f);
    label->setColor(engine::Color3B::WHITE);
    label->setVisible(true);
    label->setOpacity(255);
    return label;
}

std::vector<std::string> AnimationDrawer::shownWarnings() const {
    std::vector<std::string> texts;
    if (!layer) return texts;
    for (engine::Node* child : layer->getChildren()) {
        // Text and shadow share the tag, so the z order tells them apart and a warning is listed
        // once. A label still transparent or fading counts too.
        if (child->getTag() != WARNING_TAG || child->getLocalZOrder() != WARNING_TEXT_Z) continue;
        if (auto* label = dynamic_cast<engine::Label*>(child)) texts.push_back(label->getString());
    }
    return texts;
}

void AnimationDrawer::warningAnimation(const std::string& text) {
    if (!layer) return;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const float fontSize = win.width * 100.0f / 1024.0f;
    const engine::Vec2 centre(win.width / 2, win.height / 2);

    // Must come before readyLabel(): while the layer still holds a label, its reference counts as
    // another holder and the label would be replaced instead of reused.
    removeShownWarning();
    engine::Label* label = readyLabel(shownText, text, fontSize);
    engine::Label* shadow = readyLabel(shownShadow, text, fontSize);
    if (!label || !shadow) return;
    label->setPosition(centre);
    label->setOpacity(0);
    layer->addChild(label, WARNING_TEXT_Z, WARNING_TAG);
    shadow->setTextColor(engine::Color4B::BLACK);
    shadow->setPosition(centre.x + 5, centre.y - 5);
    shadow->setOpacity(0);
    layer->addChild(shadow, 40, WARNING_TAG);
    textLabel = label;
    shadowLabel = shadow;

    // The kind is recognised by the text itself, so callers must pass the resource's exact string
    // for the current language; other texts are animated as period messages.
    if (text == GlobalResources::getResource(GlobalResources::TEXT_FOUL)) {
        // A short red-rimmed shake: 1.0 s in all.
        label->enableOutline(engine::Color4B(255, 0, 0, 255), 3);
        label->runAction(engine::Sequence::create(engine::FadeIn::create(0.1f), shake(10.0f, 5),
                                                  engine::FadeOut::create(0.5f),
                                                  engine::RemoveSelf::create()));
        // The shadow swings half as far, so its sideways distance from the text, 5 at rest, varies
        // between 0 and 10. Both run for the same 1.0 s.
        shadow->runAction(engine::Sequence::create(engine::FadeIn::create(0.1f), shake(5.0f, 5),
                                                   engine::FadeOut::create(0.5f),
                                                   engine::RemoveSelf::create()));
    } else if (text == GlobalResources::getResource(GlobalResources::TEXT_OWN_GOAL)) {
        // Dark red with a black rim, a longer shake; the shadow stays transparent.
        label->setFontSize(fontSize);
        // The text is gone after 0.3 + 0.1 + 0.72 + 0.5 + 0.5 = 2.12 s. The shadow gets no action
        // here and stays on the layer until the next removeShownWarning().
        label->setTextColor(engine::Color4B(158, 0, 0, 255));
        label->enableOutline(engine::Color4B::BLACK, 3);
        label->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.3f), engine::FadeIn::create(0.1f), shake(10.0f, 9),
            engine::FadeOut::create(0.5f), engine::DelayTime::create(0.5f), engine::RemoveSelf::create()));
    } else {
        // Period messages fade in while growing, then fade away.
        label->runAction(engine::Spawn::create(
            engine::Sequence::create(engine::FadeIn::create(0.8f), engine::DelayTime::create(0.5f),
                                     engine::FadeOut::create(1.5f), engine::RemoveSelf::create()),
            grow()));
        // The fades end before the 3 s growth does: the text leaves after 2.8 s at a scale of
        // about 1.45, the shadow after 2.0 s at about 1.25.
        shadow->runAction(engine::Spawn::create(
            engine::Sequence::create(engine::FadeIn::create(1.0f), engine::DelayTime::create(0.5f),
                                     engine::FadeOut::create(0.5f), engine::RemoveSelf::create()),
            grow()));
    }
}
