/*
 * Turns key events into touches of their own id and sends them through the engine's dispatcher, so
 * that the game handles them as it does a finger's. Both key() and afterFrame() start from
 * target(), which reads the running layer afresh and tells which discs, keeper and buttons can be
 * used now. key() opens and ends gestures, while afterFrame() turns the aim and moves the open
 * touch on. The flags pulling_ and steering_ tell the two which gesture touch_ belongs to. Marks
 * drawn on the layer show the chosen disc and the aim until the mouse is pressed.
 */
#include "desktop/KeyboardPlay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/EventTouch.h"
#include "engine/input/MenuItemImage.h"
#include "engine/input/Touch.h"
#include "engine/node/Director.h"
#include "engine/render/DrawNode.h"
#include "field/Field.h"
#include "framework/State.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"
#include "pieces/Joystick.h"
#include "pieces/SoccerTeam.h"
#include "scenes/MatchLayer.h"
#include "trace/Dump.h"
#include "training/LevelFive.h"
#include "training/LevelFour.h"
#include "training/LevelOne.h"
#include "training/LevelThree.h"
#include "training/LevelTwo.h"

namespace {

// Keys come before the game's own listeners; touches are only looked at.
constexpr int PRIORITY = -120;
// Above the pieces, below the prompt and the host's screens.
constexpr int MARKS_Z = 130000;
// Frames of held Space to the longest pull; radians the aim turns in a frame of a held arrow.
constexpr float FRAMES_TO_FULL_PULL = 45.0f;
// About two degrees a frame, so a full turn of a held arrow takes about 180 frames.
constexpr float AIM_STEP = 0.035f;
const engine::Color4F MARK(1.0f, 1.0f, 1.0f, 0.95f);
const engine::Color4F MARK_EDGE(0.0f, 0.0f, 0.0f, 0.85f);

// A missing team, state machine or current state gives an empty string, which matches none of the
// state names compared in target().
std::string stateOf(const SoccerTeam* team) {
    const State<SoccerTeam>* state = team && team->getFSM() ? team->getFSM()->getCurrentState() : nullptr;
    return state ? std::string(state->name) : std::string();
}

// The bounding box is in the parent's coordinates, so the parent converts its centre; a node
// without a parent is taken to be in world coordinates already.
engine::Vec2 worldCentre(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    const engine::Vec2 centre(box.getMidX(), box.getMidY());
    return node->getParent() ? node->getParent()->convertToWorldSpace(centre) : centre;
}

bool shown(const engine::Node* node) {
    return node && node->isVisible() && (!node->getParent() || node->getParent()->isVisible());
}

}  // namespace

KeyboardPlay::KeyboardPlay() = default;

KeyboardPlay::~KeyboardPlay() {
    // The listeners are kept alive by their own reference: a listener the dispatcher no longer holds (it
    // was cleared or has gone with the director) is only released, never handed back to it.
    for (engine::EventListener* listener :
         {static_cast<engine::EventListener*>(keys_), static_cast<engine::EventListener*>(mouse_)}) {
        if (!listener) continue;
        if (dispatcher_ && listener->isRegistered()) dispatcher_->removeEventListener(listener);
        listener->release();
    }
    if (touch_) touch_->release();
    dropMarks();
    if (marks_) marks_->release();
}

void KeyboardPlay::install(engine::EventDispatcher& dispatcher) {
    // keys_ also serves as the mark that both listeners are in place.
    if (keys_) return;
    dispatcher_ = &dispatcher;
    keys_ = engine::EventListenerKeyboard::create();
    keys_->onKeyPressed = [this](engine::KeyCode code, engine::Event*) { key(code, true); };
    keys_->onKeyReleased = [this](engine::KeyCode code, engine::Event*) { key(code, false); };
    // This reference keeps the pointer valid for the destructor even when the dispatcher has
    // dropped the listener.
    keys_->retain();
    dispatcher.addEventListenerWithFixedPriority(keys_, PRIORITY);
    mouse_ = engine::EventListenerTouchOneByOne::create();
    mouse_->setSwallowTouches(false);
    mouse_->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
        // The keyboard's own touches pass this listener too. Only id 0 hands play back, so neither
        // they nor the computer's touches take the marks away.
        if (t->getId() != TOUCH_ID && t->getId() == 0) {
            active_ = false;
            dropMarks();
        }
        return false;
    };
    mouse_->retain();
    dispatcher.addEventListenerWithFixedPriority(mouse_, PRIORITY);
}

// A Target without a layer means that no key may act: no game layer runs, a host screen covers it
// or the match has ended. The pointers are borrowed from the running scene, so a Target is built
// for each call and not kept.
KeyboardPlay::Target KeyboardPlay::target() const {
    Target t;
    t.layer = Dump::runningGameLayer();
    if (!t.layer || (screenShown && screenShown())) return Target();
    if (auto* match = dynamic_cast<MatchLayer*>(t.layer)) {
        if (match->matchEnded) return Target();
        for (int number = 1; number <= 2; ++number) {
            SoccerTeam* team = number == 1 ? match->team1 : match->team2;
            // Both teams fill the same Target. If one has discs to flick while the other places
            // its keeper, key() and afterFrame() deal with the keeper first.
            if (!team || (computerPlays && computerPlays(number))) continue;
            const std::string state = stateOf(team);
            if (state == "TeamPlayingState" || state == "FaultKickState") {
                t.discs = team->pieces;
                if (state == "TeamPlayingState" && shown(match->kickButton)) t.kick = match->kickButton;
            } else if (state == "TeamKickState") {
                // Only the discs marked as kickers can be chosen here, so the list may be shorter
                // than the team and choice_ may point past its end; chosen() copes with that.
                for (FieldPiece* p : team->pieces)
                    if (p->isKicker) t.discs.push_back(p);
            } else if (state == "SelectKickPlayerState") {
                t.discs = team->pieces;
                t.picking = true;
            } else if (state == "TeamGKPreparingState") {
                t.keeper = team->goalKeeper;
                if (shown(match->confirmButton)) t.confirm = match->confirmButton;
            }
        }
        return t;
    }
    FieldPiece* piece = nullptr;
    if (auto* one = dynamic_cast<LevelOne*>(t.layer)) piece = one->piece;
    if (auto* two = dynamic_cast<LevelTwo*>(t.layer)) piece = two->piece;
    if (auto* three = dynamic_cast<LevelThree*>(t.layer)) piece = three->piece;
    if (auto* five = dynamic_cast<LevelFive*>(t.layer)) {
        piece = five->piece;
        if (shown(five->kickButton)) t.kick = five->kickButton;
    }
    if (auto* four = dynamic_cast<LevelFour*>(t.layer)) {
        // The keeper can be steered only while its joystick shows; at other times this drill
        // offers nothing to the keys.
        if (four->keeper && four->keeper->getJoystick() && four->keeper->getJoystick()->isVisible()) {
            t.keeper = four->keeper;
            if (shown(four->confirmButton)) t.confirm = four->confirmButton;
        }
    }
    if (piece) t.discs.push_back(piece);
    return t;
}

// Clamps a copy of the index and leaves choice_ alone: with choice_ at 4 and a single kicker
// listed it gives disc 0, and disc 4 again once the whole team is back. The empty list has to go
// first, as it has no valid range to clamp to.
FieldPiece* KeyboardPlay::chosen(const Target& t) const {
    if (t.discs.empty()) return nullptr;
    return t.discs[size_t(std::clamp(choice_, 0, int(t.discs.size()) - 1))];
}

void KeyboardPlay::resetAim(const Target& t) {
    FieldPiece* disc = chosen(t);
    // Stored even when null, so that the callers' comparison with chosen() asks for a new aim only
    // when the disc changes.
    aimedAt_ = disc;
    if (!disc) return;
    // At first towards the ball; in a drill without one, towards the far end.
    const BallSprite* ball = nullptr;
    if (auto* match = dynamic_cast<MatchLayer*>(t.layer)) ball = match->ball;
    if (auto* two = dynamic_cast<LevelTwo*>(t.layer)) ball = two->ball;
    if (auto* three = dynamic_cast<LevelThree*>(t.layer)) ball = three->ball;
    if (auto* five = dynamic_cast<LevelFive*>(t.layer)) ball = five->ball;
    const engine::Vec2 from = worldCentre(disc);
    if (ball) {
        const engine::Vec2 to = worldCentre(ball);
        // A ball 100 to the right of the disc and 100 above it gives 0.785, an eighth of a turn;
        // angles grow anticlockwise from the right.
        aim_ = std::atan2(to.y - from.y, to.x - from.x);
    } else {
        const float middle = engine::Director::getInstance()->getVisibleSize().width * 0.5f;
        aim_ = from.x < middle ? 0.0f : 3.14159265f;
    }
}

void KeyboardPlay::choose(const Target& t, int step) {
    if (t.discs.empty()) return;
    const int n = int(t.discs.size());
    // Wraps at both ends. The second addition of n is needed because % keeps the sign in C++: with
    // 5 discs, choice 0 and step -1, -1 % 5 is -1, and adding 5 gives disc 4.
    choice_ = ((std::clamp(choice_, 0, n - 1) + step) % n + n) % n;
    resetAim(t);
}

namespace {
// A touch made while a key is being delivered is not one the dispatcher's observer sees by itself: it is
// shown to it here, so that a recording keeps the touches the keys became (a replay has them without
// the keyboard play).
void deliver(engine::EventDispatcher* dispatcher, engine::EventTouch& event) {
    if (dispatcher->isDispatching() && dispatcher->touchObserver) dispatcher->touchObserver(event);
    dispatcher->dispatchTouchEvent(&event);
}
}  // namespace

// Phase 0 puts the touch down, 1 moves it and 2 lifts it. There is one touch_ for all gestures, so
// a gesture still open must be ended before another begins, or the game never gets its end.
void KeyboardPlay::touch(int phase, const engine::Vec2& at) {
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    if (phase == 0) {
        if (touch_) touch_->release();
        touch_ = new engine::Touch();
        touch_->setTouchInfo(TOUCH_ID, at);
        engine::EventTouch event(engine::EventTouch::EventCode::BEGAN, touch_);
        deliver(dispatcher, event);
        return;
    }
    // Moves and ends without a touch down do nothing.
    if (!touch_) return;
    touch_->moveTo(at);
    engine::EventTouch event(
        phase == 1 ? engine::EventTouch::EventCode::MOVED : engine::EventTouch::EventCode::ENDED, touch_);
    deliver(dispatcher, event);
    // Released only after delivery, since the event still refers to the touch while the listeners
    // run.
    if (phase == 2) {
        touch_->release();
        touch_ = nullptr;
    }
}

// A null button is one that does not show now, and the key then does nothing. The point is taken
// once, so press and release fall on the same spot.
void KeyboardPlay::tap(engine::MenuItemImage* button) {
    if (!button) return;
    const engine::Vec2 at = worldCentre(button);
    touch(0, at);
    touch(2, at);
}

void KeyboardPlay::key(engine::KeyCode code, bool pressed) {
    const Target t = target();
    if (!t.layer) return;
    using engine::KeyCode;
    const bool arrow = code == KeyCode::LEFT_ARROW || code == KeyCode::RIGHT_ARROW ||
                       code == KeyCode::UP_ARROW || code == KeyCode::DOWN_ARROW;
    if (arrow) {
        // Kept as 0 or 1 so that afterFrame() gets a direction by subtraction, in which opposite
        // arrows held together cancel out.
        int& held = code == KeyCode::LEFT_ARROW    ? left_
                    : code == KeyCode::RIGHT_ARROW ? right_
                    : code == KeyCode::UP_ARROW    ? up_
                                                   : down_;
        held = pressed ? 1 : 0;
    }
    const bool ours = arrow || code == KeyCode::TAB || code == KeyCode::SPACE || code == KeyCode::ENTER ||
                      code == KeyCode::K;
    if (!ours) return;
    if (pressed) active_ = true;
    // The turn may have passed to other discs since the last call; the aim has to belong to the
    // present disc before the key acts on it.
    if (chosen(t) != aimedAt_) resetAim(t);

    if (t.keeper) {
        if (code == KeyCode::ENTER && pressed) {
            // The joystick's touch has to end before the tap, which puts down a new one in the
            // same touch_. It ends at the centre, where the stick has no deflection.
            if (steering_) touch(2, t.keeper->getJoystick()->centre);
            steering_ = false;
            tap(t.confirm);
        }
        return;
    }
    if (!pressed) {
        // The end goes where the last afterFrame() left the touch. When Space is let go before any
        // frame has passed, that is still the disc's centre, without any pull.
        if (code == KeyCode::SPACE && pulling_) {
            // Letting go flicks from where the pull has got to.
            pulling_ = false;
            if (touch_) touch(2, touch_->getLocation());
        }
        return;
    }
    switch (code) {
        case KeyCode::TAB:
        case KeyCode::DOWN_ARROW:
            // The choice is locked during a pull: afterFrame() would otherwise move the touch that
            // holds one disc around the centre of another.
            if (!pulling_) choose(t, +1);
            break;
        case KeyCode::UP_ARROW:
            if (!pulling_) choose(t, -1);
            break;
        case KeyCode::K:
            // A tap during a pull would replace the touch that holds the disc.
            if (!pulling_) tap(t.kick);
            break;
        case KeyCode::ENTER:
        case KeyCode::SPACE:
            if (FieldPiece* disc = chosen(t)) {
                const engine::Vec2 at = worldCentre(disc);
                if (t.picking) {
                    touch(0, at);
                    touch(2, at);
                } else if (code == KeyCode::SPACE && !pulling_) {
                    // Reached once per pull, as a repeated press of Space finds pulling_ set. The
                    // touch starts on the disc's centre and afterFrame() draws it away.
                    pulling_ = true;
                    pull_ = 0.0f;
                    touch(0, at);
                }
            }
            break;
        default:
            break;
    }
    drawMarks(t);
}

void KeyboardPlay::afterFrame() {
    const Target t = target();
    if (!t.layer) {
        // Play has stopped under an open gesture, so the touch is lifted where it is and both
        // flags are cleared; a later release of Space then finds nothing to end.
        if (touch_) touch(2, touch_->getLocation());
        pulling_ = steering_ = false;
        dropMarks();
        return;
    }
    if (t.keeper) {
        Joystick* joystick = t.keeper->getJoystick();
        const float dx = float(right_ - left_), dy = float(up_ - down_);
        const bool held = dx != 0.0f || dy != 0.0f;
        if (joystick && held && !steering_) {
            steering_ = true;
            touch(0, joystick->centre);
        }
        if (joystick && steering_) {
            // Keeps diagonals as long as straight pushes: right and up give a length of 1.41, so
            // with a radius of 100 the stick moves about 64 each way, 90 in all. The minimum of 1
            // avoids dividing by zero when no arrow is held; the reach is then 0 and the stick
            // returns to its centre with the touch still down.
            const float length = std::max(1.0f, std::hypot(dx, dy));
            const float reach = held ? 0.9f * joystick->backgroundRadius : 0.0f;
            touch(1, joystick->centre + engine::Vec2(dx / length * reach, dy / length * reach));
        }
        dropMarks();
        return;
    }
    // The keeper's phase ended without Enter, so its touch is lifted before discs can be pulled.
    if (steering_) {
        steering_ = false;
        if (touch_) touch(2, touch_->getLocation());
    }
    if (chosen(t) != aimedAt_) resetAim(t);
    // Comes after the reset, so that a turn adds to the new disc's aim; left turns anticlockwise.
    aim_ += AIM_STEP * float(left_ - right_);
    FieldPiece* disc = chosen(t);
    if (pulling_ && disc && touch_) {
        // Fifteen frames give a third of the pull, 30 for a maxPull of 90; from frame 45 on it
        // stays at the full length.
        pull_ = std::min(1.0f, pull_ + 1.0f / FRAMES_TO_FULL_PULL);
        const float reach = pull_ * t.layer->getField()->maxPull;
        const engine::Vec2 centre = worldCentre(disc);
        // Pulled back against the aim: the disc goes the other way.
        touch(1, centre - engine::Vec2(std::cos(aim_), std::sin(aim_)) * reach);
    }
    drawMarks(t);
}

void KeyboardPlay::drawMarks(const Target& t) {
    FieldPiece* disc = chosen(t);
    if (!active_ || !disc) return dropMarks();
    if (!marks_) {
        marks_ = engine::DrawNode::create(3.0f);
        if (!marks_) return;
        marks_->retain();
    }
    // After a change of scene the marks still hang on the old layer, or on none, and have to move
    // to the present one.
    if (marks_->getParent() != t.layer) {
        marks_->removeFromParent();
        t.layer->addChild(marks_, MARKS_Z);
    }
    marks_->clear();
    const engine::Vec2 centre = worldCentre(disc);
    const float radius = 0.5f * disc->getBoundingBox().size.width + 6.0f;
    // A dashed ring (a shape, not only a colour) around the chosen disc, and the aim as an arrow.
    for (int i = 0; i < 16; i += 2) {
        // Eight dashes of 22.5 degrees with gaps of the same size: 0 to 22.5, 45 to 67.5 and so
        // on. The wider dark stroke goes first, so that it shows as an edge around the light one.
        const float a0 = 6.2831853f * float(i) / 16.0f, a1 = 6.2831853f * float(i + 1) / 16.0f;
        const engine::Vec2 p0 = centre + engine::Vec2(std::cos(a0), std::sin(a0)) * radius;
        const engine::Vec2 p1 = centre + engine::Vec2(std::cos(a1), std::sin(a1)) * radius;
        marks_->drawSegment(p0, p1, 4.0f, MARK_EDGE);
        marks_->drawSegment(p0, p1, 2.5f, MARK);
    }
    // Picking a shooter is a plain tap with no direction, so only the ring is drawn.
    if (!t.picking) {
        const engine::Vec2 dir(std::cos(aim_), std::sin(aim_));
        const engine::Vec2 start = centre + dir * (radius + 4.0f);
        const engine::Vec2 tip = centre + dir * (radius + 60.0f);
        const engine::Vec2 side(-dir.y, dir.x);
        marks_->drawSegment(start, tip, 4.0f, MARK_EDGE);
        marks_->drawSegment(start, tip, 2.5f, MARK);
        marks_->drawTriangle(tip + dir * 14.0f, tip + side * 9.0f, tip - side * 9.0f, MARK);
    }
    marks_->setVisible(true);
}

// Only takes the node off its layer; the reference held in marks_ lets drawMarks() put it back.
void KeyboardPlay::dropMarks() {
    if (marks_) marks_->removeFromParent();
}
