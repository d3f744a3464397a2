/*
 * Lets a person watch a replay: it takes the window's keys, paces the game and draws a progress
 * bar over it. Key presses change the pause and speed at once, while jumps are noted and carried
 * out in the hook after the runner's frame. That hook first plays the whole replay undrawn to find
 * the goals, then handles jumps, the pause and the extra frames of higher speeds, and last redraws
 * the overlay. Going back means restarting the game and stepping forward again, as the playback
 * runs in one direction.
 */
#include "replay/ReplayPlayer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "config/Layout.h"
#include "config/Resources.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventKeyboard.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "replay/GameFingerprint.h"
#include "run/Runner.h"

using engine::Director;

namespace {

constexpr int OVERLAY_Z = 100000;
constexpr float BAR_HEIGHT_RATIO = 0.012f;  ///< of the window's height
constexpr float BAR_MARGIN_RATIO = 0.02f;   ///< of the window's width

/// Width over height of the kick and confirm buttons' picture (the match's floating buttons).
float floatingButtonAspect() {
    // Worked out once and kept for the program's life, the square fallback for a missing or empty
    // picture included.
    static const float aspect = [] {
        engine::Sprite* picture = engine::Sprite::create(Resources::FLOATING_BUTTON_KICK);
        const engine::Size size = picture ? picture->getContentSize() : engine::Size();
        return size.width > 0 && size.height > 0 ? size.width / size.height : 1.0f;
    }();
    return aspect;
}

std::string clockText(int frame) {
    // Whole seconds, rounded down: at 30 frames a second, 2250 frames are 75 seconds, shown as
    // 1:15. Negative counts show 0:00.
    const int seconds = std::max(0, frame) / engine::Director::FRAMES_PER_SECOND;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

std::string speedText(float speed) {
    // Each speed below 1 reads x0.5, which suits the one fraction in SPEEDS; the others are whole,
    // so the cast loses nothing.
    return speed < 1.0f ? "x0.5" : "x" + std::to_string(int(speed));
}

}  // namespace

ReplayPlayer::ReplayPlayer(const Replay& replay, ReplayPlayback& playback)
    : replay_(replay), playback_(playback) {}

ReplayPlayer::~ReplayPlayer() {
    uninstall();
}

void ReplayPlayer::install(Runner& runner) {
    // The hooks are copied before the player adds its own. Were it in the copy, each stepped frame
    // would call afterFrame, which steps frames itself. Hooks added later would miss the stepped
    // frames.
    attach(runner, runner.afterFrame);
    runner.afterFrame.push_back([this](Runner& r, int) { afterFrame(r); });
}

void ReplayPlayer::attach(Runner& runner, std::vector<std::function<void(Runner&, int)>> others) {
    runner_ = &runner;
    others_ = std::move(others);
    // Returning true keeps an event from the game, false lets it through.
    Director::getInstance()->getEventDispatcher()->inputFilter = [this](engine::Event& event) {
        return onInput(event);
    };
    const engine::Size size = Director::getInstance()->getWinSize();
    overlay_ = engine::Node::create();
    // The overlay starts without a parent and later moves from scene to scene, so it needs a
    // reference of its own to outlive each removal.
    overlay_->retain();
    bar_ = engine::DrawNode::create();
    overlay_->addChild(bar_);
    label_ = engine::Label::createWithTTF("", Resources::FONT_IMPACT, size.height * 0.03f);
    // The label can be null; the bar then works alone, and later uses of the label test for it.
    if (label_) {
        label_->setAnchorPoint(engine::Vec2(0, 0));
        label_->setPosition(
            engine::Vec2(size.width * BAR_MARGIN_RATIO, size.height * (BAR_HEIGHT_RATIO * 2 + 0.01f)));
        label_->enableOutline(engine::Color4B(0, 0, 0, 255), 2);
        overlay_->addChild(label_);
    }
    installed_ = true;
}

// May be called more than once, and the destructor calls it again; the flag makes the later calls
// do nothing. The filter captures this object, so it must be cleared before the player goes.
void ReplayPlayer::uninstall() {
    if (!installed_) return;
    installed_ = false;
    if (Director* director = Director::getInstanceIfExists())
        director->getEventDispatcher()->inputFilter = nullptr;
    if (overlay_) {
        overlay_->removeFromParent();
        overlay_->release();
        overlay_ = nullptr;
    }
}

bool ReplayPlayer::onInput(engine::Event& event) {
    // The replay's own input passes; the window's is the player's.
    if (playback_.delivering()) return false;
    if (event.getType() != engine::Event::Type::KEYBOARD) return true;
    auto& key = static_cast<engine::EventKeyboard&>(event);
    // Key releases are swallowed too but do nothing, so one press acts once.
    if (!key.isPressed()) return true;
    switch (key.getKeyCode()) {
        case engine::KeyCode::SPACE:
            togglePause();
            break;
        case engine::KeyCode::UP_ARROW:
            setSpeed(speed_ + 1);
            break;
        case engine::KeyCode::DOWN_ARROW:
            setSpeed(speed_ - 1);
            break;
        case engine::KeyCode::LEFT_ARROW:
            jump(-JUMP_FRAMES);
            break;
        case engine::KeyCode::RIGHT_ARROW:
            jump(JUMP_FRAMES);
            break;
        case engine::KeyCode::BACK:
            if (leave) leave();
            break;
        default:
            break;
    }
    return true;
}

void ReplayPlayer::togglePause() {
    paused_ = !paused_;
    changed();
}

void ReplayPlayer::setSpeed(int index) {
    // The index stays within SPEEDS, so Up at x16 and Down at x0.5 change nothing.
    speed_ = std::clamp(index, 0, int(std::size(SPEEDS)) - 1);
    changed();
}

void ReplayPlayer::jump(int frames) {
    // Presses add up until the next frame hook: two Rights make one jump of 600 frames. The
    // stepping runs the director's main loop, so it waits for that hook rather than starting
    // inside a key event's dispatch.
    pendingJump_ += frames;
    jumpPending_ = true;
}

nlohmann::ordered_json ReplayPlayer::describe() const {
    return {{"frame", playback_.frame()},
            {"lastFrame", replay_.end.frame},
            {"speed", speedText(SPEEDS[speed_])},
            {"paused", paused_ || playback_.finished()},
            {"goals", goals_},
            {"differs", playback_.difference()},
            {"bar", {barLeft_, barRight_}},
            {"lineRight", label_ ? label_->getBoundingBox().getMaxX() : 0.0f}};
}

void ReplayPlayer::changed() {
    // The overlay goes first, because describe() reports the bar's ends and the line's right edge,
    // which are set there.
    updateOverlay();
    if (note) note({{"replayPlayer", describe()}});
}

// One frame outside the runner's own loop. The runner does not call its hooks for it, so they are
// called here; without the playback's hook the frame would not count and the next input would not
// come.
void ReplayPlayer::stepOne() {
    Director::getInstance()->mainLoop();
    for (auto& hook : others_) hook(*runner_, runner_->frame());
}

void ReplayPlayer::stepUndrawn(int count) {
    Director* director = Director::getInstance();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    const bool drawing = director->isDrawingEnabled();
    director->setDrawingEnabled(false);
    // A paused game has its animation stopped and the playback held; both are lifted so that the
    // steps advance. afterFrame sets them again from the pause state once the jump is done.
    director->startAnimation();
    playback_.held = false;
    for (int i = 0; i < count && !playback_.finished() && !director->isEnded(); ++i) stepOne();
    // The effects of the frames passed over are not heard all at once (the game's own sound setting, which
    // its HUD shows, stays as it is).
    audio->stopAllEffects();
    director->setDrawingEnabled(drawing);
}

void ReplayPlayer::findGoals() {
    // The whole replay once, undrawn, noting where the score changes; then back to its start.
    goals_.clear();
    int left = 0, right = 0;
    Director* director = Director::getInstance();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    director->setDrawingEnabled(false);
    director->startAnimation();
    playback_.held = false;
    while (!playback_.finished() && !director->isEnded()) {
        stepOne();
        int l = 0, r = 0;
        GameFingerprint::score(l, r);
        // The playback has already counted the frame, hence the minus one: a goal in frame 412 is
        // seen when frame() is 413 and noted as 412. Comparing totals leaves out a score that
        // falls back.
        if (l + r > left + right) goals_.push_back(playback_.frame() - 1);
        left = l;
        right = r;
    }
    // The restart comes before the reset, because the reset delivers the early events of frame 0
    // and these must reach the new game.
    if (restart) restart();
    playback_.reset();
    audio->stopAllEffects();
    director->setDrawingEnabled(true);
}

void ReplayPlayer::afterFrame(Runner& runner) {
    Director* director = Director::getInstance();
    if (!installed_) return;
    if (!goalsFound_) {
        // Once the game runs: where the goals are (the first frame is played again after it).
        goalsFound_ = true;
        findGoals();
        changed();
    }
    if (jumpPending_) {
        jumpPending_ = false;
        // Kept within the replay: at frame 120, a jump of -300 goes to 0.
        const int target = std::clamp(playback_.frame() + pendingJump_, 0, replay_.end.frame);
        pendingJump_ = 0;
        if (target < playback_.frame()) {
            if (restart) restart();
            playback_.reset();
            // After the reset the playback stands at frame 0, so stepping the target's number of
            // frames arrives exactly there.
            stepUndrawn(target);
        } else {
            stepUndrawn(target - playback_.frame());
        }
        changed();
    }
    // Paused (or at the end): the game stands still while the window goes on drawing.
    const bool hold = paused_ || playback_.finished();
    playback_.held = hold;
    // The two values are equal just when the director is in the wrong state, so start and stop are
    // called on a change and not in each frame.
    if (hold == director->isAnimating()) hold ? director->stopAnimation() : director->startAnimation();
    if (!hold) {
        const float speed = SPEEDS[speed_];
        // The runner's own frame is one of the count: x4 steps 3 more and x16 steps 15, and
        // drawing happens in the runner's frame.
        if (speed > 1.0f) stepUndrawn(int(speed) - 1);
        if (speed < 1.0f) {
            // Every other frame waits one frame longer.
            halfFrame_ = !halfFrame_;
            if (halfFrame_)
                std::this_thread::sleep_for(
                    std::chrono::microseconds(1000000 / engine::Director::FRAMES_PER_SECOND));
        }
    }
    (void)runner;
    updateOverlay();
}

void ReplayPlayer::updateOverlay() {
    if (!overlay_) return;
    Director* director = Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    // A restart or a change of screen brings another running scene; the overlay follows it,
    // leaving its old parent before it joins the new one.
    if (scene && overlay_->getParent() != scene) {
        overlay_->removeFromParent();
        scene->addChild(overlay_, OVERLAY_Z);
    }
    const engine::Size size = director->getWinSize();
    // The bar and its line end left of the bottom-right corner, where a match keeps its kick and confirm
    // buttons (a quarter of the screen high): neither covers the other.
    const float corner =
        size.height * Layout::HEIGHT_RATIO__DEVICE_TO_FLOATING_BUTTON * floatingButtonAspect();
    const float x0 = size.width * BAR_MARGIN_RATIO;
    // With a width of 1000 and a corner of 150, the bar runs from 20 to 830. In a narrow window it
    // keeps at least a fifth of the width, even if it then reaches into the corner.
    const float x1 = std::max(x0 + size.width * 0.2f, size.width * (1 - BAR_MARGIN_RATIO) - corner);
    const float y0 = size.height * BAR_HEIGHT_RATIO, y1 = y0 + size.height * BAR_HEIGHT_RATIO;
    barLeft_ = x0;
    barRight_ = x1;
    // A count of frames, not the last frame's number: with a last frame of 299 it is 300, which
    // frame() reaches after the end, so the bar fills completely.
    const float length = float(replay_.end.frame + 1);
    const float done = std::clamp(float(playback_.frame()) / length, 0.0f, 1.0f);
    bar_->clear();
    bar_->drawSolidRect(engine::Vec2(x0, y0), engine::Vec2(x1, y1), engine::Color4F(0, 0, 0, 0.55f));
    bar_->drawSolidRect(engine::Vec2(x0, y0), engine::Vec2(x0 + (x1 - x0) * done, y1),
                        engine::Color4F(1.0f, 0.8f, 0.1f, 0.95f));
    for (int goal : goals_) {
        // Same scale as the progress, so the filled part reaches a mark when its goal is due.
        const float x = x0 + (x1 - x0) * (float(goal) / length);
        bar_->drawSolidRect(engine::Vec2(x - 2, y0 - 4), engine::Vec2(x + 2, y1 + 4),
                            engine::Color4F(1, 1, 1, 1));
    }
    if (label_) {
        const bool hold = paused_ || playback_.finished();
        label_->setString(std::string(hold ? "PAUSED" : speedText(SPEEDS[speed_])) + "   " +
                          clockText(playback_.frame()) + " / " + clockText(replay_.end.frame + 1) +
                          "     Space pause   Up/Down speed   Left/Right 10 s   Esc back");
        // A narrow window shrinks the line to the bar's length.
        const float width = label_->getContentSize().width;
        label_->setScale(width > x1 - x0 && width > 0 ? (x1 - x0) / width : 1.0f);
    }
}
