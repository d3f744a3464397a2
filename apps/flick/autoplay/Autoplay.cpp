#include "autoplay/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "desktop/HostScreens.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventKeyboard.h"
#include "engine/input/EventTouch.h"
#include "engine/input/MenuItemImage.h"
#include "engine/input/Touch.h"
#include "engine/node/Director.h"
#include "framework/State.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"
#include "pieces/Joystick.h"
#include "pieces/SoccerTeam.h"
#include "play/DesktopGame.h"
#include "run/Options.h"
#include "run/Runner.h"
#include "scenes/MatchLayer.h"
#include "store/GameSettings.h"
#include "trace/Dump.h"

namespace {

constexpr float PI = 3.14159265358979f;

// Frames a person looks at the host's screens before pressing a button there.
constexpr int FRAMES_ON_PAUSE_SCREEN = 45;
constexpr int FRAMES_ON_FINAL_SCREEN = 60;
// Frames after the final whistle before the run ends even without a final screen to quit from.
constexpr int FRAMES_BEFORE_QUIT = 300;

float length(const engine::Vec2& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Every disc and the ball lie still (goalkeepers stand still unless steered).
bool allAtRest(const Autoplay::View& view) {
    if (view.ballAwake) return false;
    for (const Autoplay::View::Team& team : view.teams)
        for (const Autoplay::View::Piece& piece : team.pieces)
            if (piece.awake) return false;
    return true;
}

// A disc of the side that stands on the pitch (pieces sent off for a foul kick wait at negative places).
bool onPitch(const Autoplay::View::Piece& piece, const engine::Size& size) {
    const engine::Vec2 p = piece.at;
    return p.x > 0 && p.y > 0 && p.x < size.width && p.y < size.height;
}

// Where an entity stands in screen points: its body's place, else the sprite's.
template <typename Entity>
engine::Vec2 placeOf(const Entity& entity, const Field* field) {
    return entity.body && field ? field->getPosInDevice(entity.body->GetPosition()) : entity.getPosition();
}

void readTeam(const SoccerTeam& team, Autoplay::View::Team& out) {
    out.player = SoccerTeam::playerToInt(team.player);
    const State<SoccerTeam>* state = team.getFSM() ? team.getFSM()->getCurrentState() : nullptr;
    out.state = state ? std::string_view(state->name) : std::string_view();
    out.moves = team.moves;
    out.pieces.resize(team.pieces.size());
    for (size_t i = 0; i < team.pieces.size(); ++i) {
        const FieldPiece& piece = *team.pieces[i];
        out.pieces[i].at = placeOf(piece, team.field);
        out.pieces[i].awake = piece.body && piece.body->IsAwake();
        out.pieces[i].isKicker = piece.isKicker;
    }
    out.keeper = team.goalKeeper ? placeOf(*team.goalKeeper, team.field) : engine::Vec2();
    const Joystick* joystick = team.goalKeeper ? team.goalKeeper->getJoystick() : nullptr;
    out.joystickVisible = joystick && joystick->isVisible();
}

// The state names of a team's stages: the local match's, or this side's in a connected one.
bool isPlaying(std::string_view s) {
    return s == "TeamPlayingState" || s == "ConnectedMatchMyTeamPlayingState";
}
bool isChoosingKicker(std::string_view s) {
    return s == "SelectKickPlayerState" || s == "ConnectedMatchSelectKickPlayerState";
}
bool isShooting(std::string_view s) {
    return s == "TeamKickState" || s == "ConnectedMatchTeamKickState";
}
bool isFoulKicking(std::string_view s) {
    return s == "FaultKickState" || s == "ConnectedMatchFaultKickState";
}
bool isPlacingKeeper(std::string_view s) {
    return s == "TeamGKPreparingState" || s == "ConnectedMatchGKPreparingState";
}

}  // namespace

Autoplay::Autoplay(const Options& options, DesktopGame& game)
    : game_(game), headless_(options.headless), size_(options.size) {
    if (options.linked()) localTeam_ = options.servesMatch() ? 0 : 1;
    // Its own stream, apart from the game's generator, so that the game's draws stay as they would be.
    const uint64_t seed =
        options.seed ? *options.seed : (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
    random_.seed(seed ^ 0xA5700F1A7ULL);
    thinkingState_.reserve(64);
    for (View::Team& team : view_.teams) team.pieces.reserve(8);
    candidates_.reserve(8);
    free_.reserve(8);
}

Autoplay::~Autoplay() {
    if (touch_) touch_->release();
}

void Autoplay::install(Runner& runner) {
    runner.afterFrame.push_back([this](Runner& r, int frame) { afterFrame(r, frame); });
}

void Autoplay::leaveTeam(int team) {
    // It plays the other one alone, as in a connected match.
    if (team == 1 || team == 2) localTeam_ = team == 1 ? 1 : 0;
}

int Autoplay::frameLimit(const Options& options) {
    // A drill: ten minutes of play, far more than five attempts take.
    if (options.gameMode == GAME_MODE_TRAINING) return 10 * 60 * 30;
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
    if (planned_.empty()) {
        look();
        decide();
    }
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

void Autoplay::look() {
    View& v = view_;
    HostScreens* screens = game_.screens();
    const HostScreens::Screen screen = screens ? screens->shown() : HostScreens::Screen::NONE;
    v.screen = screen == HostScreens::Screen::PAUSE         ? View::Screen::PAUSE
               : screen == HostScreens::Screen::FINAL       ? View::Screen::FINAL
               : screen == HostScreens::Screen::DESCRIPTION ? View::Screen::DESCRIPTION
               : screen == HostScreens::Screen::RESULT      ? View::Screen::RESULT
                                                            : View::Screen::NONE;
    auto* match = dynamic_cast<MatchLayer*>(Dump::runningGameLayer());
    v.match = match && match->team1 && match->team2 && match->ball;
    if (!v.match) return;
    v.matchEnded = match->matchEnded;
    v.paused = match->paused;
    v.kickButtonVisible = match->kickButton && match->kickButton->isVisible();
    v.kickAllowed = match->kickAllowed;
    v.ball = placeOf(*match->ball, match->field.get());
    v.ballAwake = match->ball->body && match->ball->body->IsAwake();
    readTeam(*match->team1, v.teams[0]);
    readTeam(*match->team2, v.teams[1]);
}

void Autoplay::decide() {
    const View& v = view_;
    // A host screen over the game: resume from the pause screen, quit from the final one.
    if (v.screen != View::Screen::NONE) {
        ++screenFrames_;
        if (v.screen == View::Screen::PAUSE && screenFrames_ >= FRAMES_ON_PAUSE_SCREEN)
            planHostButton("resume");
        if (v.screen == View::Screen::FINAL && screenFrames_ >= FRAMES_ON_FINAL_SCREEN)
            planHostButton("quit");
        if (v.screen == View::Screen::DESCRIPTION && screenFrames_ >= FRAMES_ON_PAUSE_SCREEN)
            planHostButton("resume");
        if (v.screen == View::Screen::RESULT && screenFrames_ >= FRAMES_ON_FINAL_SCREEN)
            planHostButton("quit");
        restFrames_ = 0;
        return;
    }
    screenFrames_ = 0;
    if (!v.match) {
        decideTraining();
        return;
    }
    if (v.matchEnded) {
        if (endedFrames_ < 0) endedFrames_ = 0;
        return;
    }

    // A goalkeeper to place: steer it once with the joystick, then (mostly) confirm.
    for (int t = 0; t < 2; ++t) {
        if (localTeam_ >= 0 && t != localTeam_) continue;
        const View::Team& team = v.teams[t];
        const bool shown = team.joystickVisible;
        if (shown && !joystickShown_[t]) {
            // The joystick appears on the other half, where the opposing goalkeeper starts: the mirror
            // of this goalkeeper's starting place (it has just gone back to it) across the halfway line.
            joystickCentre_[t] = engine::Vec2(size_.width - team.keeper.x, team.keeper.y);
            joystickSteered_[t] = false;
            thinkFrames_ = uniformInt(5, 20);
            restFrames_ = 0;
        }
        joystickShown_[t] = shown;
        if (shown && isPlacingKeeper(team.state) && !v.paused) {
            if (joystickSteered_[t] || ++restFrames_ < thinkFrames_) return;
            planJoystick(team, v.ball);
            joystickSteered_[t] = true;
            restFrames_ = 0;
            return;
        }
    }

    if (v.paused || !allAtRest(v)) {
        restFrames_ = 0;
        return;
    }
    // The side to move: the one playing, choosing a kicker or kicking, with discs on the pitch.
    int actor = -1;
    std::vector<const View::Piece*>& pieces = candidates_;
    for (int t = 0; t < 2 && actor < 0; ++t) {
        if (localTeam_ >= 0 && t != localTeam_) continue;
        const std::string_view state = v.teams[t].state;
        if (!isPlaying(state) && !isChoosingKicker(state) && !isShooting(state) && !isFoulKicking(state))
            continue;
        pieces.clear();
        for (const View::Piece& piece : v.teams[t].pieces)
            if (onPitch(piece, size_)) pieces.push_back(&piece);
        if (!pieces.empty()) actor = t;
    }
    if (actor < 0) return;
    const View::Team& team = v.teams[actor];
    const std::string_view state = team.state;
    // A new turn or stage: a fresh look, and in a shot now and then a player who lets the time run out.
    if (actor != thinkingSide_ || state != thinkingState_) {
        thinkingSide_ = actor;
        thinkingState_.assign(state);
        thinkFrames_ = !isPlaying(state) && chance(0.1f) ? uniformInt(150, 400) : uniformInt(4, 24);
    }
    if (++restFrames_ < thinkFrames_) return;

    // Whether the player may dawdle before the next move of the same turn (and let its time run out).
    bool mayDawdle = false;
    if (isChoosingKicker(state)) {
        // The disc nearest the ball most of the time, any disc otherwise.
        const View::Piece* pick = pieces[size_t(uniformInt(0, int(pieces.size()) - 1))];
        if (chance(0.7f)) {
            float best = 1e9f;
            for (const View::Piece* piece : pieces) {
                const float d = length(piece->at - v.ball);
                if (d < best) best = d, pick = piece;
            }
        }
        planTap(pick->at);
    } else if (isShooting(state) || isFoulKicking(state)) {
        const View::Piece* kicker = nullptr;
        for (const View::Piece* piece : pieces)
            if (piece->isKicker) kicker = piece;
        if (!kicker) return;
        planFlick(kicker->at, v.ball, 8.0f);
    } else {
        const bool buttonShown = v.kickButtonVisible;
        if (buttonShown && v.kickAllowed && chance(0.12f)) {
            planTap(buttonPoint());
        } else if (chance(0.02f)) {
            // A look at the statistics: the back key brings the host's pause screen.
            planBackKey(0);
        } else {
            free_.clear();
            for (const View::Piece* piece : pieces)
                if (!buttonShown || !underButton(piece->at)) free_.push_back(piece);
            if (free_.empty()) return;
            planFlick(free_[size_t(uniformInt(0, int(free_.size()) - 1))]->at, v.ball, 20.0f);
            mayDawdle = team.moves + 1 < 3;
        }
    }
    thinkFrames_ = mayDawdle && chance(0.1f) ? uniformInt(150, 1000) : uniformInt(4, 24);
    restFrames_ = 0;
}

void Autoplay::planFlick(const engine::Vec2& from, const engine::Vec2& ball, float spreadDegrees) {
    engine::Vec2 towards = ball - from;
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

void Autoplay::planJoystick(const View::Team& team, const engine::Vec2& ball) {
    const int t = team.player == 2 ? 1 : 0;
    const engine::Vec2 centre = joystickCentre_[t];
    // The joystick's background is a quarter of the window high; full speed at its rim.
    const float radius = 0.125f * size_.height;
    const float towardsBall = std::clamp((ball.y - centre.y) / radius, -1.0f, 1.0f);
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

bool Autoplay::planHostButton(const char* id) {
    HostScreens* screens = game_.screens();
    const engine::Rect button = screens ? screens->buttonRect(id) : engine::Rect();
    if (button.size.width <= 0 || button.size.height <= 0) return false;
    // Somewhere on the button, not always its centre.
    const float w = button.size.width, h = button.size.height;
    planTap(engine::Vec2(button.getMidX() + uniform(-0.3f, 0.3f) * w,
                         button.getMidY() + uniform(-0.3f, 0.3f) * h));
    return true;
}
