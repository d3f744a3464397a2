#include "cpu/ComputerPlayer.h"

#include <algorithm>
#include <cmath>

#include "field/Field.h"
#include "pieces/SoccerTeam.h"
#include "scenes/GameSnapshot.h"
#include "scenes/MatchLayer.h"

namespace cpu {

namespace {

// Frames everything has to rest before the computer looks at the position.
constexpr int REST_FRAMES = 3;
// Frames before it steers its goalkeeper once the joystick shows.
constexpr int KEEPER_FRAMES = 8;
// The goalkeeper moves up to this many points a frame with the joystick fully deflected.
constexpr float KEEPER_POINTS_PER_FRAME = 10.0f;
// How far it deflects the joystick at most (of its full range).
constexpr float KEEPER_DEFLECTION = 0.9f;

// True when a disc at `at` lies under the floating button (bottom-right, a quarter of the window high)
// or within a disc's radius of it, where a touch would press the button instead.
bool underButton(const engine::Size& window, const engine::Vec2& at) {
    const float h = window.height;
    return at.x > window.width - 0.36f * h && at.y < 0.34f * h;
}

// The goal `team` (1 or 2) defends in the current period.
int ownSide(const MatchLayer& layer, int team) {
    const SoccerTeam* t = team == 1 ? layer.team1 : layer.team2;
    return t ? int(t->getSide(layer.isFirstPeriod())) : (team == 1 ? 0 : 1);
}

template <typename T>
engine::Vec2 pointOf(const T& entry) {
    return engine::Vec2(entry.x, entry.y);
}

bool allAtRest(const MatchSnapshot& match) {
    if (match.ball->awake) return false;
    for (const TeamSnapshot* team : {&*match.team1, &*match.team2})
        for (const PieceSnapshot& piece : team->pieces)
            if (piece.awake) return false;
    return true;
}

// What the match shows, when it is a match with both teams and the ball.
bool look(const MatchLayer& layer, GameSnapshot& seen) {
    layer.fillSnapshot(seen);
    return seen.match && seen.match->team1 && seen.match->team2 && seen.match->ball;
}

const TeamSnapshot& teamOf(const MatchSnapshot& match, int team) {
    return team == 1 ? *match.team1 : *match.team2;
}

}  // namespace

ComputerPlayer::ComputerPlayer(int team, int level, uint64_t seed, Hand& hand, bool waitForThought)
    : team_(team == 1 ? 1 : 2),
      level_(Level::of(level)),
      hand_(hand),
      waitForThought_(waitForThought),
      random_(seed ^ (team == 1 ? 0xC0FFEE01ULL : 0xC0FFEE02ULL)),
      worker_(std::make_unique<ThinkingWorker>()) {}

ComputerPlayer::~ComputerPlayer() = default;

int ComputerPlayer::thinkFrames() const {
    // A third of a second to two thirds: long enough to see, short against a 30 s turn.
    return level_.number == 1 ? 10 : level_.number == 2 ? 15 : 20;
}

engine::Vec2 ComputerPlayer::buttonPoint() const {
    // The floating buttons sit in the bottom-right corner, a quarter of the screen high.
    const float h = window_.height;
    return engine::Vec2(window_.width - 0.09f * h, 0.09f * h);
}

void ComputerPlayer::afterFrame(int frame, const MatchLayer* layer, bool screenShown) {
    if (!planned_.empty() && (screenShown || layer != plannedFor_)) {
        // A host screen came up or the match was replaced: the gesture is dropped, the finger lifted.
        planned_.clear();
        waitFrames_ = 0;
        if (fingerDown_) hand_.up(fingerAt_);
        fingerDown_ = false;
        return;
    }
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    if (!planned_.empty()) {
        const Input input = planned_.front();
        planned_.pop_front();
        if (input.kind == Input::Kind::DOWN) hand_.down(input.at);
        if (input.kind == Input::Kind::MOVE) hand_.move(input.at);
        if (input.kind == Input::Kind::UP) hand_.up(input.at);
        fingerDown_ = input.kind != Input::Kind::UP;
        fingerAt_ = input.at;
        waitFrames_ = input.waitAfter;
        restFrames_ = 0;
        return;
    }
    GameSnapshot seen;
    if (!layer || screenShown || !look(*layer, seen) || seen.paused || seen.matchEnded) {
        question_.reset();
        restFrames_ = 0;
        return;
    }
    window_ = layer->winSize;
    plannedFor_ = layer;
    const MatchSnapshot& match = *seen.match;
    const TeamSnapshot& team = teamOf(match, team_);
    const std::string& state = team.state;

    if (state == "TeamGKPreparingState") {
        question_.reset();
        if (!keeperPlaced_ && team.goalKeeper && team.goalKeeper->joystickVisible &&
            ++restFrames_ >= KEEPER_FRAMES) {
            planKeeper(*layer, seen);
            keeperPlaced_ = true;
        }
        return;
    }
    keeperPlaced_ = false;

    const bool ourMove = state == "TeamPlayingState" || state == "SelectKickPlayerState" ||
                         state == "TeamKickState" || state == "FaultKickState";
    if (!ourMove || !allAtRest(match)) {
        question_.reset();
        restFrames_ = 0;
        return;
    }
    if (++restFrames_ < REST_FRAMES) return;

    if (state == "SelectKickPlayerState") {
        // Tap the disc the shot was announced with (or, if it is gone, the one nearest the ball).
        const PieceSnapshot* pick = nullptr;
        float nearest = 1e9f;
        const engine::Vec2 ball = pointOf(*match.ball);
        for (const PieceSnapshot& piece : team.pieces) {
            const engine::Vec2 p = pointOf(piece);
            if (!layer->getField() || !layer->getField()->playArea.containsPoint(p)) continue;
            if (piece.index == announcedKicker_) {
                pick = &piece;
                break;
            }
            const float d = std::hypot(p.x - ball.x, p.y - ball.y);
            if (d < nearest) nearest = d, pick = &piece;
        }
        if (pick) planTap(pointOf(*pick), 2);
        return;
    }

    const std::string turnKey = state + "/" + std::to_string(team.moves);
    if (question_ && (question_->key != turnKey || question_->layer != layer)) question_.reset();
    if (!question_) {
        Situation situation;
        if (!situationFor(*layer, team_, situation)) return;
        asked_ = situation;
        Question q;
        q.id = worker_->ask(std::move(situation), level_, random_());
        q.frame = frame;
        q.key = turnKey;
        q.layer = layer;
        question_ = q;
        return;
    }
    if (frame < question_->frame + thinkFrames()) return;
    std::optional<Decision> decision = worker_->answer(question_->id);
    if (!decision && waitForThought_) decision = worker_->waitFor(question_->id);
    if (!decision) return;
    question_.reset();
    play(*decision, asked_);
}

bool ComputerPlayer::situationFor(const MatchLayer& layer, int teamNumber, Situation& s) {
    GameSnapshot seen;
    if (!look(layer, seen)) return false;
    const MatchSnapshot& match = *seen.match;
    const TeamSnapshot& team = teamOf(match, teamNumber);
    const std::string& state = team.state;
    s.team = teamNumber;
    s.stage = state == "TeamKickState"    ? Stage::KICK
              : state == "FaultKickState" ? Stage::FAULT_KICK
                                          : Stage::PLAY;
    s.ownSide = ownSide(layer, teamNumber);
    s.movesLeft = std::max(1, 3 - team.moves);
    s.snapshot = WorldSnapshot::capture(layer);
    if (s.snapshot.bodies.empty()) return false;
    const bool buttonShown = match.kickButtonVisible;
    for (const PieceSnapshot& piece : team.pieces) {
        const engine::Vec2 p = pointOf(piece);
        if (!s.snapshot.pitch.playArea.containsPoint(p)) continue;
        if (s.stage == Stage::PLAY ? buttonShown && underButton(layer.winSize, p) : !piece.isKicker) continue;
        s.discs.push_back(piece.index);
    }
    s.mayAnnounceShot = s.stage == Stage::PLAY && buttonShown && match.kickAllowed;
    return !s.discs.empty();
}

void ComputerPlayer::play(const Decision& decision, const Situation& s) {
    last_ = decision;
    if (decision.kind == Decision::ANNOUNCE_SHOT) {
        announcedKicker_ = decision.index;
        planTap(buttonPoint(), 2);
        return;
    }
    if (decision.kind != Decision::FLICK) return;
    const int body = s.snapshot.find(Role::PIECE, s.team, decision.index);
    if (body < 0) return;
    planFlick(s.snapshot.pitch.toPoints(s.snapshot.bodies[size_t(body)].def.position), decision.release);
}

void ComputerPlayer::planFlick(const engine::Vec2& from, const engine::Vec2& release) {
    // A finger on the disc, pulled back over a few frames (the pull line follows), held, and let go.
    planned_.push_back({Input::Kind::DOWN, from, 2});
    const int steps = 4;
    for (int i = 1; i <= steps; ++i) {
        const float f = float(i) / float(steps);
        planned_.push_back({Input::Kind::MOVE, from + (release - from) * f, i == steps ? 4 : 1});
    }
    planned_.push_back({Input::Kind::UP, release, 0});
}

void ComputerPlayer::planTap(const engine::Vec2& at, int waitAfter) {
    planned_.push_back({Input::Kind::DOWN, at, waitAfter});
    planned_.push_back({Input::Kind::UP, at, 0});
}

void ComputerPlayer::planKeeper(const MatchLayer& layer, const GameSnapshot& seen) {
    const Field* field = layer.getField();
    const TeamSnapshot& team = teamOf(*seen.match, team_);
    if (!field || !team.goalKeeper) return;
    const int side = ownSide(layer, team_);
    const engine::Vec2 keeper = pointOf(*team.goalKeeper);
    const WorldSnapshot snapshot = WorldSnapshot::capture(layer);
    // With all of its own discs sent off the pitch, this is a foul kick against it, which starts with
    // the ball on the centre spot; an announced shot is taken from where the ball lies.
    bool discOnPitch = false;
    for (const PieceSnapshot& piece : team.pieces)
        discOnPitch = discOnPitch || field->playArea.containsPoint(pointOf(piece));
    const engine::Vec2 ball = discOnPitch ? pointOf(*seen.match->ball) : field->getBallStartingPos();
    const engine::Vec2 target = keeperGuardPoint(snapshot.pitch, side, ball, keeper);
    const engine::Vec2 delta = target - keeper;
    const float distance = std::hypot(delta.x, delta.y);
    if (distance >= 1.0f) {
        // The joystick shows where the other goalkeeper starts; its deflection is the goalkeeper's speed
        // (full at its rim), so holding a steady deflection for n frames moves it n steps.
        const engine::Vec2 centre =
            field->getGoalKeeperStartingPos(side == Field::LEFT ? Field::RIGHT : Field::LEFT);
        const float radius = 0.125f * window_.height;
        const int frames = int(std::ceil(distance / (KEEPER_POINTS_PER_FRAME * KEEPER_DEFLECTION)));
        const engine::Vec2 speed = delta * (1.0f / (KEEPER_POINTS_PER_FRAME * float(frames)));
        const engine::Vec2 finger = centre + speed * radius;
        planned_.push_back({Input::Kind::DOWN, finger, frames - 1});
        planned_.push_back({Input::Kind::UP, finger, 4});
    }
    planTap(buttonPoint(), 0);
}

}  // namespace cpu
