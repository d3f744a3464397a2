#include "Autoplay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "DesktopGame.h"
#include "GameSettings.h"
#include "Options.h"
#include "Runner.h"
#include "engine/node/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventKeyboard.h"
#include "engine/input/EventTouch.h"
#include "engine/input/Touch.h"

using Json = nlohmann::ordered_json;

namespace {

constexpr float PI = 3.14159265358979f;

// Frames a person looks at the host's screens before pressing a button there.
constexpr int FRAMES_ON_PAUSE_SCREEN = 45;
constexpr int FRAMES_ON_FINAL_SCREEN = 60;
// Frames after the final whistle before the run ends even without a final screen to quit from.
constexpr int FRAMES_BEFORE_QUIT = 300;

bool isMatch(const Json& dump) {
    return dump.contains("team1") && dump.contains("team2") && dump.contains("ball");
}

engine::Vec2 pointOf(const Json& entry) {
    return engine::Vec2(entry.value("x", 0.0f), entry.value("y", 0.0f));
}

float length(const engine::Vec2& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Every disc and the ball lie still (goalkeepers stand still unless steered).
bool allAtRest(const Json& dump) {
    if (dump["ball"].value("awake", false)) return false;
    for (const char* team : {"team1", "team2"})
        for (const Json& piece : dump[team]["pieces"])
            if (piece.value("awake", false)) return false;
    return true;
}

// A disc of the side that stands on the pitch (pieces sent off for a foul kick wait at negative places).
bool onPitch(const Json& piece, const engine::Size& size) {
    const engine::Vec2 p = pointOf(piece);
    return p.x > 0 && p.y > 0 && p.x < size.width && p.y < size.height;
}

}  // namespace

Autoplay::Autoplay(const Options& options, DesktopGame& game)
    : game_(game), headless_(options.headless), size_(options.size) {
    // Its own stream, apart from the game's generator, so that the game's draws stay as they would be.
    const uint64_t seed =
        options.seed ? *options.seed : (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
    random_.seed(seed ^ 0xA5700F1A7ULL);
}

Autoplay::~Autoplay() {
    if (touch_) touch_->release();
}

void Autoplay::install(Runner& runner) {
    runner.afterFrame.push_back([this](Runner& r, int frame) { afterFrame(r, frame); });
}

int Autoplay::frameLimit(const Options& options) {
    const int period = options.periodSeconds ? *options.periodSeconds : GameSettings().periodSeconds;
    // Two periods, the 10 s break, and room for every period's last turn to end at rest.
    return (2 * period + 10) * 30 * 3 + 600 * 30;
}

float Autoplay::uniform(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(random_);
}

int Autoplay::uniformInt(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random_);
}

bool Autoplay::chance(float p) {
    return uniform(0.0f, 1.0f) < p;
}

engine::Vec2 Autoplay::buttonPoint() const {
    // The floating buttons sit in the bottom-right corner, a quarter of the screen high.
    const float h = size_.height;
    return engine::Vec2(size_.width - 0.09f * h, 0.09f * h);
}

bool Autoplay::underButton(const engine::Vec2& at) const {
    // The button (about 0.25 of the height square) plus a disc's radius around it.
    const float h = size_.height;
    return at.x > size_.width - 0.36f * h && at.y < 0.34f * h;
}

void Autoplay::afterFrame(Runner& runner, int) {
    if (endedFrames_ >= 0 && ++endedFrames_ >= FRAMES_BEFORE_QUIT && headless_) {
        runner.quit();
        return;
    }
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    if (planned_.empty()) decide(game_.describe());
    if (planned_.empty()) return;
    const Input input = planned_.front();
    planned_.pop_front();
    send(runner, input);
    waitFrames_ = input.waitAfter;
}

void Autoplay::send(Runner& runner, const Input& input) {
    if (input.kind == Input::Kind::BACK_KEY) {
        if (headless_) {
            runner.key(engine::KeyCode::BACK);
        } else {
            engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
            engine::EventKeyboard press(engine::KeyCode::BACK, true);
            dispatcher->dispatchEvent(&press);
            engine::EventKeyboard release(engine::KeyCode::BACK, false);
            dispatcher->dispatchEvent(&release);
        }
        return;
    }
    if (headless_) {
        // Through the headless backend, as the script's touches go: delivered at the next frame's start.
        switch (input.kind) {
            case Input::Kind::DOWN:
                runner.touchDown(input.at.x, input.at.y);
                break;
            case Input::Kind::MOVE:
                runner.touchMove(input.at.x, input.at.y);
                break;
            default:
                runner.touchUp(input.at.x, input.at.y);
                break;
        }
        return;
    }
    // A window: the touch goes straight to the game, between two frames, as the mouse's would.
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    if (input.kind == Input::Kind::DOWN) {
        if (touch_) touch_->release();
        touch_ = new engine::Touch();
        touch_->setTouchInfo(0, input.at);
        engine::EventTouch event(engine::EventTouch::EventCode::BEGAN, touch_);
        dispatcher->dispatchTouchEvent(&event);
        return;
    }
    if (!touch_) return;
    touch_->moveTo(input.at);
    if (input.kind == Input::Kind::MOVE) {
        engine::EventTouch event(engine::EventTouch::EventCode::MOVED, touch_);
        dispatcher->dispatchTouchEvent(&event);
        return;
    }
    engine::EventTouch event(engine::EventTouch::EventCode::ENDED, touch_);
    dispatcher->dispatchTouchEvent(&event);
    touch_->release();
    touch_ = nullptr;
}

void Autoplay::decide(const Json& dump) {
    // A host screen over the game: resume from the pause screen, quit from the final one.
    const std::string screen =
        dump.contains("hostScreen") ? dump["hostScreen"].value("screen", "none") : "none";
    if (screen != "none") {
        ++screenFrames_;
        if (screen == "pause" && screenFrames_ >= FRAMES_ON_PAUSE_SCREEN) planHostButton(dump, "resume");
        if (screen == "final" && screenFrames_ >= FRAMES_ON_FINAL_SCREEN) planHostButton(dump, "quit");
        restFrames_ = 0;
        return;
    }
    screenFrames_ = 0;
    if (!isMatch(dump)) return;
    if (dump.value("matchEnded", false)) {
        if (endedFrames_ < 0) endedFrames_ = 0;
        return;
    }
    const Json& ball = dump["ball"];
    const Json* teams[2] = {&dump["team1"], &dump["team2"]};

    // A goalkeeper to place: steer it once with the joystick, then (mostly) confirm.
    for (int t = 0; t < 2; ++t) {
        const Json& team = *teams[t];
        const bool shown = team["goalKeeper"].value("joystickVisible", false);
        if (shown && !joystickShown_[t]) {
            // The joystick appears on the other half, where the opposing goalkeeper starts: the mirror
            // of this goalkeeper's starting place (it has just gone back to it) across the halfway line.
            const engine::Vec2 keeper = pointOf(team["goalKeeper"]);
            joystickCentre_[t] = engine::Vec2(size_.width - keeper.x, keeper.y);
            joystickSteered_[t] = false;
            thinkFrames_ = uniformInt(5, 20);
            restFrames_ = 0;
        }
        joystickShown_[t] = shown;
        if (shown && team.value("state", "") == "TeamGKPreparingState" && !dump.value("paused", false)) {
            if (joystickSteered_[t] || ++restFrames_ < thinkFrames_) return;
            planJoystick(team, ball);
            joystickSteered_[t] = true;
            restFrames_ = 0;
            return;
        }
    }

    if (dump.value("paused", false) || !allAtRest(dump)) {
        restFrames_ = 0;
        return;
    }
    // The side to move: the one playing, choosing a kicker or kicking, with discs on the pitch.
    int actor = -1;
    std::vector<const Json*> pieces;
    for (int t = 0; t < 2 && actor < 0; ++t) {
        const std::string state = teams[t]->value("state", "");
        if (state != "TeamPlayingState" && state != "SelectKickPlayerState" && state != "TeamKickState" &&
            state != "FaultKickState")
            continue;
        pieces.clear();
        for (const Json& piece : (*teams[t])["pieces"])
            if (onPitch(piece, size_)) pieces.push_back(&piece);
        if (!pieces.empty()) actor = t;
    }
    if (actor < 0) return;
    const Json& team = *teams[actor];
    const std::string state = team.value("state", "");
    // A new turn or stage: a fresh look, and in a shot now and then a player who lets the time run out.
    const std::string stage = std::to_string(actor) + state;
    if (stage != thinkingAbout_) {
        thinkingAbout_ = stage;
        thinkFrames_ = state != "TeamPlayingState" && chance(0.1f) ? uniformInt(150, 400) : uniformInt(4, 24);
    }
    if (++restFrames_ < thinkFrames_) return;

    // Whether the player may dawdle before the next move of the same turn (and let its time run out).
    bool mayDawdle = false;
    if (state == "SelectKickPlayerState") {
        // The disc nearest the ball most of the time, any disc otherwise.
        const Json* pick = pieces[size_t(uniformInt(0, int(pieces.size()) - 1))];
        if (chance(0.7f)) {
            float best = 1e9f;
            for (const Json* piece : pieces) {
                const float d = length(pointOf(*piece) - pointOf(ball));
                if (d < best) best = d, pick = piece;
            }
        }
        planTap(pointOf(*pick));
    } else if (state == "TeamKickState" || state == "FaultKickState") {
        const Json* kicker = nullptr;
        for (const Json* piece : pieces)
            if (piece->value("isKicker", false)) kicker = piece;
        if (!kicker) return;
        planFlick(*kicker, ball, 8.0f);
    } else {
        const bool buttonShown = dump.value("kickButtonVisible", false);
        if (buttonShown && dump.value("kickAllowed", false) && chance(0.12f)) {
            planTap(buttonPoint());
        } else if (chance(0.02f)) {
            // A look at the statistics: the back key brings the host's pause screen.
            planBackKey(0);
        } else {
            std::vector<const Json*> free;
            for (const Json* piece : pieces)
                if (!buttonShown || !underButton(pointOf(*piece))) free.push_back(piece);
            if (free.empty()) return;
            planFlick(*free[size_t(uniformInt(0, int(free.size()) - 1))], ball, 20.0f);
            mayDawdle = team.value("moves", 0) + 1 < 3;
        }
    }
    thinkFrames_ = mayDawdle && chance(0.1f) ? uniformInt(150, 1000) : uniformInt(4, 24);
    restFrames_ = 0;
}

void Autoplay::planFlick(const Json& piece, const Json& ball, float spreadDegrees) {
    const engine::Vec2 from = pointOf(piece);
    engine::Vec2 towards = pointOf(ball) - from;
    float d = length(towards);
    float angle = d > 1.0f ? std::atan2(towards.y, towards.x) : uniform(-PI, PI);
    angle += uniform(-spreadDegrees, spreadDegrees) * PI / 180.0f;
    // The longest pull is a quarter of the play area's width, about a sixth of the window's.
    const float maxPull = size_.width * 0.166f;
    const float pull = uniform(0.4f, 1.1f) * maxPull;
    engine::Vec2 release(from.x - std::cos(angle) * pull, from.y - std::sin(angle) * pull);
    release.x = std::clamp(release.x, 1.0f, size_.width - 1.0f);
    release.y = std::clamp(release.y, 1.0f, size_.height - 1.0f);

    const int moves = uniformInt(3, 6);
    planned_.push_back({Input::Kind::DOWN, from, uniformInt(0, 2)});
    for (int i = 1; i < moves; ++i) {
        const float f = float(i) / float(moves);
        planned_.push_back({Input::Kind::MOVE, from + (release - from) * f, uniformInt(0, 1)});
    }
    planned_.push_back({Input::Kind::MOVE, release, uniformInt(0, 3)});
    planned_.push_back({Input::Kind::UP, release, 0});
}

void Autoplay::planTap(const engine::Vec2& at) {
    planned_.push_back({Input::Kind::DOWN, at, uniformInt(1, 3)});
    planned_.push_back({Input::Kind::UP, at, 0});
}

void Autoplay::planJoystick(const Json& team, const Json& ball) {
    const int t = team.value("player", 1) == 2 ? 1 : 0;
    const engine::Vec2 centre = joystickCentre_[t];
    // The joystick's background is a quarter of the window high; full speed at its rim.
    const float radius = 0.125f * size_.height;
    const float towardsBall = std::clamp((pointOf(ball).y - centre.y) / radius, -1.0f, 1.0f);
    const engine::Vec2 stick(
        centre.x + uniform(-0.3f, 0.3f) * radius,
        centre.y + std::clamp(towardsBall + uniform(-0.5f, 0.5f), -1.0f, 1.0f) * 0.9f * radius);
    planned_.push_back({Input::Kind::DOWN, centre, uniformInt(0, 2)});
    planned_.push_back({Input::Kind::MOVE, centre + (stick - centre) * 0.5f, 0});
    planned_.push_back({Input::Kind::MOVE, stick, uniformInt(3, 20)});
    planned_.push_back({Input::Kind::UP, stick, uniformInt(3, 12)});
    // Mostly confirmed; otherwise the defender lets its time run out.
    if (chance(0.85f)) planTap(buttonPoint());
}

void Autoplay::planBackKey(int waitAfter) {
    planned_.push_back({Input::Kind::BACK_KEY, engine::Vec2(), waitAfter});
}

bool Autoplay::planHostButton(const Json& dump, const std::string& id) {
    const Json& buttons = dump["hostScreen"]["buttons"];
    if (!buttons.is_object() || !buttons.contains(id)) return false;
    const Json& button = buttons[id];
    // Somewhere on the button, not always its centre.
    const float w = button.value("width", 0.0f), h = button.value("height", 0.0f);
    planTap(engine::Vec2(button.value("x", 0.0f) + uniform(-0.3f, 0.3f) * w,
                         button.value("y", 0.0f) + uniform(-0.3f, 0.3f) * h));
    return true;
}
