#include "autoplay/ComputerOpponent.h"

#include <random>

#include "config/Resources.h"
#include "desktop/HostScreens.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventTouch.h"
#include "engine/input/Touch.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/Label.h"
#include "play/DesktopGame.h"
#include "run/Options.h"
#include "run/Runner.h"
#include "scenes/MatchLayer.h"
#include "trace/Dump.h"

namespace {
// Frames after the final whistle before a headless run ends when no one else quits it.
constexpr int FRAMES_BEFORE_QUIT = 300;
// The computer's touches in a window; the mouse's are 0.
constexpr int COMPUTER_TOUCH_ID = 1;
}  // namespace

// The small "thinking…" line just under the HUD band while the computer decides.
class ThinkingMark : public engine::Node {
  public:
    static ThinkingMark* create() {
        auto* mark = new ThinkingMark();
        if (!mark->init()) {
            delete mark;
            return nullptr;
        }
        mark->autorelease();
        return mark;
    }
    /// Shows the mark over `scene` in `portuguese` or English (hides it for a null scene).
    void show(engine::Scene* scene, bool portuguese) {
        if (getParent() != scene) {
            removeFromParent();
            if (scene) scene->addChild(this, MARK_Z);
        }
        if (!scene) return;
        const std::string text = portuguese ? "a pensar…" : "thinking…";
        const engine::Size size = engine::Director::getInstance()->getVisibleSize();
        if (!label_) {
            label_ = engine::Label::createWithTTF(text, Resources::FONT_IMPACT, 0.035f * size.height);
            if (!label_) return;
            label_->enableOutline(engine::Color4B(0, 0, 0, 255), 2);
            addChild(label_);
        }
        label_->setString(text);
        label_->setPosition(0.5f * size.width, 0.77f * size.height);
        setVisible(true);
    }

  private:
    static constexpr int MARK_Z = 150000;
    engine::Label* label_ = nullptr;  ///< child
};

// Headless: through the backend, delivered at the next frame's start. In a window: straight to the
// game's dispatcher between two frames, as the mouse's touches are.
class ComputerOpponent::RunnerHand : public cpu::Hand {
  public:
    explicit RunnerHand(bool headless) : headless_(headless) {}
    ~RunnerHand() override {
        if (touch_) touch_->release();
    }
    Runner* runner = nullptr;

    void down(const engine::Vec2& at) override {
        if (headless_) {
            if (runner) runner->touchDown(at.x, at.y);
            return;
        }
        if (touch_) touch_->release();
        touch_ = new engine::Touch();
        touch_->setTouchInfo(COMPUTER_TOUCH_ID, at);
        engine::EventTouch event(engine::EventTouch::EventCode::BEGAN, touch_);
        engine::Director::getInstance()->getEventDispatcher()->dispatchTouchEvent(&event);
    }
    void move(const engine::Vec2& at) override {
        if (headless_) {
            if (runner) runner->touchMove(at.x, at.y);
            return;
        }
        if (!touch_) return;
        touch_->moveTo(at);
        engine::EventTouch event(engine::EventTouch::EventCode::MOVED, touch_);
        engine::Director::getInstance()->getEventDispatcher()->dispatchTouchEvent(&event);
    }
    void up(const engine::Vec2& at) override {
        if (headless_) {
            if (runner) runner->touchUp(at.x, at.y);
            return;
        }
        if (!touch_) return;
        touch_->moveTo(at);
        engine::EventTouch event(engine::EventTouch::EventCode::ENDED, touch_);
        engine::Director::getInstance()->getEventDispatcher()->dispatchTouchEvent(&event);
        touch_->release();
        touch_ = nullptr;
    }

  private:
    bool headless_;
    engine::Touch* touch_ = nullptr;
};

ComputerOpponent::ComputerOpponent(const Options& options, DesktopGame& game)
    : game_(game),
      headless_(options.headless),
      endsRun_(options.headless && !options.autoplay && !game.shell),
      seed_(options.seed ? *options.seed : (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}()),
      hand_(std::make_unique<RunnerHand>(options.headless)),
      guarded_(!options.headless && !options.autoplay) {
    if (options.cpuLevel) {
        addPlayer(options.cpuTeam, *options.cpuLevel);
        if (options.cpu2Level) addPlayer(options.cpuTeam == 1 ? 2 : 1, *options.cpu2Level);
    }
}

ComputerOpponent::~ComputerOpponent() {
    if (mark_) {
        mark_->removeFromParent();
        mark_->release();
    }
}

void ComputerOpponent::chooseOpponent(int level) {
    players_.clear();
    if (level > 0) addPlayer(2, level);
}

bool ComputerOpponent::thinking() const {
    for (const auto& p : players_)
        if (p->thinking()) return true;
    return false;
}

void ComputerOpponent::addPlayer(int team, int level) {
    // A headless run waits for a late thought at its frame, so that the same seed replays the same match.
    players_.push_back(std::make_unique<cpu::ComputerPlayer>(team, level, seed_, *hand_, headless_));
}

bool ComputerOpponent::plays(int team) const {
    for (const auto& p : players_)
        if (p->team() == team) return true;
    return false;
}

void ComputerOpponent::install(Runner& runner) {
    hand_->runner = &runner;
    if (guarded_ && !guard_) {
        guard_ = std::make_unique<cpu::HumanGuard>(COMPUTER_TOUCH_ID);
        guard_->computerPlays = [this](int team) { return plays(team); };
        guard_->match = [] { return dynamic_cast<const MatchLayer*>(Dump::runningGameLayer()); };
        guard_->screenShown = [this] {
            HostScreens* screens = game_.screens();
            return screens && screens->shown() != HostScreens::Screen::NONE;
        };
    }
    runner.afterFrame.push_back([this](Runner& r, int frame) { afterFrame(r, frame); });
}

void ComputerOpponent::afterFrame(Runner& runner, int frame) {
    // The director and its dispatcher exist once the window is open (installing again does nothing).
    if (guard_) guard_->install(*engine::Director::getInstance()->getEventDispatcher());
    if (players_.empty()) return;
    const auto* layer = dynamic_cast<const MatchLayer*>(Dump::runningGameLayer());
    if (endsRun_ && layer && layer->matchEnded) {
        if (endedFrames_ < 0) endedFrames_ = 0;
        if (++endedFrames_ >= FRAMES_BEFORE_QUIT) {
            runner.quit();
            return;
        }
    }
    HostScreens* screens = game_.screens();
    const bool screenShown = screens && screens->shown() != HostScreens::Screen::NONE;
    // One finger: while one player's gesture is under way the other waits its turn anyway.
    for (auto& player : players_) player->afterFrame(frame, layer, screenShown);
    // Only a window shows the mark: headless runs keep their frames as they were.
    if (headless_) return;
    if (!mark_) {
        mark_ = ThinkingMark::create();
        if (!mark_) return;
        mark_->retain();
    }
    engine::Director* director = engine::Director::getInstance();
    if (layer && !screenShown && thinking())
        mark_->show(director->getRunningScene(),
                    director->getCurrentLanguage() == engine::LanguageType::PORTUGUESE);
    else
        mark_->setVisible(false);
}
