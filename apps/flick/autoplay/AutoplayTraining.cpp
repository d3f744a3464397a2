// The autoplayer in the training drills: it plays each drill as a player aiming at the drill's target
// would. It learns from its own flicks how far a pull sends the disc and the ball, lines the disc up
// behind the ball to push it where it should go, steers the goalkeeper in drill four and presses confirm,
// and presses kick in drill five once the ball rests in the centre circle.
#include <algorithm>
#include <cmath>

#include "autoplay/Autoplay.h"
#include "engine/input/MenuItemImage.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"
#include "pieces/Joystick.h"
#include "trace/Dump.h"
#include "training/LevelFive.h"
#include "training/LevelFour.h"
#include "training/LevelOne.h"
#include "training/LevelThree.h"
#include "training/LevelTwo.h"

namespace {

float lengthOf(const engine::Vec2& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

engine::Vec2 unit(const engine::Vec2& v) {
    const float d = lengthOf(v);
    return d > 1e-4f ? v * (1.0f / d) : engine::Vec2(1.0f, 0.0f);
}

template <typename Entity>
engine::Vec2 placeOf(const Entity* entity, const Field* field) {
    return entity->body && field ? field->getPosInDevice(entity->body->GetPosition()) : entity->getPosition();
}

bool rests(const BaseEntity* e) {
    return !e || e->bodySpeed() == 0.0f;
}

/// Radius of the drawn disc or ball, points.
float radiusOf(const BaseEntity* e) {
    return e ? e->getBoundingBox().size.width / 2 : 0.0f;
}

}  // namespace

void Autoplay::planPull(const engine::Vec2& from, const engine::Vec2& to, float pull, float discRadius,
                        float maxPull) {
    // A release on the disc cancels the flick: the pull reaches past the disc's corner.
    const float shortest = 1.5f * discRadius + 2.0f;
    pull = std::clamp(pull, shortest, std::max(shortest, maxPull));
    const engine::Vec2 back = unit(to - from) * -pull;
    engine::Vec2 release = from + back;
    release.x = std::clamp(release.x, 1.0f, size_.width - 1.0f);
    release.y = std::clamp(release.y, 1.0f, size_.height - 1.0f);
    const int moves = uniformInt(3, 5);
    planned_.push_back({Input::Kind::DOWN, from, uniformInt(0, 2)});
    for (int i = 1; i < moves; ++i)
        planned_.push_back(
            {Input::Kind::MOVE, from + (release - from) * (float(i) / float(moves)), uniformInt(0, 1)});
    planned_.push_back({Input::Kind::MOVE, release, uniformInt(0, 2)});
    planned_.push_back({Input::Kind::UP, release, 0});
}

void Autoplay::decideTraining() {
    auto* drill = dynamic_cast<TrainingGameLayerScene*>(Dump::runningGameLayer());
    if (!drill || drill->finished || !drill->field) return;
    const Field* field = drill->field.get();
    TrainingMemory& m = training_;

    FieldPiece* piece = nullptr;
    BallSprite* ball = nullptr;
    GoalKeeper* keeper = nullptr;
    engine::Vec2 target;  // where the disc (drill one) or the ball should end up
    int round = 0;
    bool touchable = true;
    if (auto* one = dynamic_cast<LevelOne*>(drill)) {
        piece = one->piece;
        target = engine::Vec2(one->targetRect.getMidX(), one->targetRect.getMidY());
    } else if (auto* two = dynamic_cast<LevelTwo*>(drill)) {
        piece = two->piece, ball = two->ball;
        target = engine::Vec2(two->targetRect.getMidX(), two->targetRect.getMidY());
    } else if (auto* three = dynamic_cast<LevelThree*>(drill)) {
        piece = three->piece, ball = three->ball, keeper = three->keeper;
        target = engine::Vec2(three->targetRect.getMidX(), three->targetRect.getMidY());
        round = three->attempts;
    } else if (auto* four = dynamic_cast<LevelFour*>(drill)) {
        piece = four->piece, ball = four->ball, keeper = four->keeper;
        round = four->attempts;
        touchable = false;
    } else if (auto* five = dynamic_cast<LevelFive*>(drill)) {
        piece = five->piece, ball = five->ball, keeper = five->keeper;
        round = five->attempts;
        const engine::Rect goal = field->getFieldAreaRect(Field::GOAL_MOUTH, drill->attackedSide());
        target =
            five->inPosition ? engine::Vec2(goal.getMidX(), goal.getMidY()) : field->getBallStartingPos();
    } else {
        return;  // the bare training scene: nothing to play
    }
    if (round != m.round) {
        m.round = round;
        m.flicksThisRound = 0;
        m.keeperSteered = false;
    }
    if (!rests(piece) || !rests(ball)) {
        restFrames_ = 0;
        return;
    }
    // Learn from the flick that has just come to rest.
    if (m.measuring && piece) {
        m.measuring = false;
        const float discTravel = lengthOf(placeOf(piece, field) - m.discFrom);
        if (m.pull > 0 && discTravel > 1.0f && !m.pushedBall)
            m.discTravelPerPull = 0.5f * m.discTravelPerPull + 0.5f * discTravel / m.pull;
        if (ball) {
            const float ballTravel = lengthOf(placeOf(ball, field) - m.ballFrom);
            if (m.pushedBall && m.pull > 0 && ballTravel > 1.0f)
                m.ballTravelPerPull = 0.5f * m.ballTravelPerPull + 0.5f * ballTravel / m.pull;
            m.stillBall = ballTravel > 1.0f ? 0 : m.stillBall + 1;
        }
    }
    if (++restFrames_ < thinkFrames_) return;
    restFrames_ = 0;
    thinkFrames_ = uniformInt(6, 24);
    if (chance(0.01f)) {
        // A look at the drill's description now and then.
        planBackKey(0);
        return;
    }

    // Drill four: steer the goalkeeper towards the ball's height, then confirm; the game shoots.
    if (auto* four = dynamic_cast<LevelFour*>(drill)) {
        if (!four->waitingForConfirm || !four->confirmButton || !four->confirmButton->isVisible()) return;
        const Joystick* joystick = keeper ? keeper->getJoystick() : nullptr;
        if (joystick && joystick->isVisible() && !m.keeperSteered && ball) {
            m.keeperSteered = true;
            const float dy = std::clamp((ball->getPositionY() - keeper->getPositionY()) / 40.0f, -1.0f, 1.0f);
            const engine::Vec2 c = joystick->centre;
            const engine::Vec2 stick = c + engine::Vec2(0.0f, dy * 0.8f * joystick->backgroundRadius);
            planned_.push_back({Input::Kind::DOWN, c, 1});
            planned_.push_back({Input::Kind::MOVE, stick, uniformInt(4, 12)});
            planned_.push_back({Input::Kind::UP, stick, 2});
            return;
        }
        planTap(four->confirmButton->getPosition());
        return;
    }
    // Drill five: the kick button once the ball rests in the circle.
    if (auto* five = dynamic_cast<LevelFive*>(drill)) {
        if (five->kickButton && five->kickButton->isVisible()) {
            planTap(five->kickButton->getPosition());
            return;
        }
        if (five->inPosition && !five->shotArmed) return;  // the keeper is still moving
    }
    if (!piece || !touchable || !piece->touchEnabled) return;

    const engine::Vec2 disc = placeOf(piece, field);
    const float rp = radiusOf(piece);
    const float maxPull = field->maxPull;
    m.discFrom = disc;
    m.measuring = true;
    ++m.flicksThisRound;
    if (!ball) {
        // Drill one: the disc itself to the middle of the target box.
        m.pushedBall = false;
        m.pull = lengthOf(target - disc) / std::max(0.2f, m.discTravelPerPull);
        planPull(disc, target + engine::Vec2(uniform(-8, 8), uniform(-8, 8)), m.pull, rp, maxPull);
        return;
    }
    const engine::Vec2 at = placeOf(ball, field);
    m.ballFrom = at;
    const float rb = radiusOf(ball);
    const bool shot = dynamic_cast<LevelThree*>(drill) ||
                      (dynamic_cast<LevelFive*>(drill) && target != field->getBallStartingPos());
    engine::Vec2 aim = target;
    if (shot && keeper) {
        // Into the goal, on the side away from the keeper.
        const engine::Rect goal = field->getFieldAreaRect(Field::GOAL_MOUTH, drill->attackedSide());
        const float side = keeper->getPositionY() > goal.getMidY() ? -1.0f : 1.0f;
        aim.y = goal.getMidY() + side * 0.3f * goal.size.height;
    }
    // A dribble that does not come off: after many flicks the round is given up, the ball sent into the
    // home goal (where no keeper stands in the way).
    if (!shot && dynamic_cast<LevelFive*>(drill) && m.flicksThisRound > 12) {
        const engine::Rect goal = field->getFieldAreaRect(Field::GOAL_MOUTH, drill->homeSide());
        aim = engine::Vec2(goal.getMidX(), goal.getMidY());
    }
    if (m.stillBall >= 4) {
        // Several flicks have not reached the ball: straight at it, hard.
        m.stillBall = 0;
        m.pushedBall = true;
        m.pull = maxPull;
        planPull(disc, at + engine::Vec2(uniform(-0.3f, 0.3f), uniform(-0.3f, 0.3f)) * rb, m.pull, rp,
                 maxPull);
        return;
    }
    const engine::Vec2 direction = unit(aim - at);
    // The disc pushes the ball along the line through both centres: it has to stand behind the ball on the
    // line from the aim through the ball.
    const engine::Vec2 contact = at - direction * (rp + rb);
    const engine::Vec2 approach = unit(contact - disc);
    const float alignment = approach.x * direction.x + approach.y * direction.y;
    if (alignment < 0.9f && !shot) {
        // Line up first: to a point behind the ball.
        const engine::Vec2 ideal = at - direction * (rp + rb) * 1.8f;
        engine::Vec2 behind = ideal;
        const engine::Rect& play = field->playArea;
        behind.x = std::clamp(behind.x, play.getMinX() + 1.2f * rp, play.getMaxX() - 1.2f * rp);
        behind.y = std::clamp(behind.y, play.getMinY() + 1.2f * rp, play.getMaxY() - 1.2f * rp);
        if (lengthOf(behind - ideal) < 0.5f * rp) {
            m.pushedBall = false;
            m.pull = lengthOf(behind - disc) / std::max(0.2f, m.discTravelPerPull);
            planPull(disc, behind, m.pull, rp, maxPull);
            return;
        }
        // No room behind the ball (a wall, a corner or the keeper): a hard hit straight at it, a little
        // off its centre, bounces it out into the open.
        m.pushedBall = true;
        m.pull = maxPull;
        const engine::Vec2 across = unit(at - disc);
        const engine::Vec2 side(-across.y, across.x);
        planPull(disc, at + side * uniform(-0.4f, 0.4f) * rb, m.pull, rp, maxPull);
        return;
    }
    m.pushedBall = true;
    // The pull that sends the ball as far as the aim, plus what it takes the disc to reach the ball.
    const float ballDistance = lengthOf(aim - at);
    m.pull = shot ? maxPull
                  : ballDistance / std::max(0.2f, m.ballTravelPerPull) +
                        lengthOf(contact - disc) / std::max(0.2f, m.discTravelPerPull) * 0.3f;
    planPull(disc, contact, m.pull, rp, maxPull);
}
