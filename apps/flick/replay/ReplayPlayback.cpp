/*
 * Feeds a recorded game's events back into the running one and checks that it goes the same way.
 * Each frame takes three passes over the same stretch of events, starting at the cursor: the early
 * ones before the frame, the rest from the director's input hook within it, and the checksums
 * after it. The last pass alone moves the cursor on, then delivers the next frame's early events,
 * so the events must be sorted by frame. While held, the hooks do nothing and the replay's frame
 * number stands still.
 */
#include "replay/ReplayPlayback.h"

#include <cinttypes>
#include <cstdio>

#include "app/NativeEntries.h"
#include "desktop/HostScreens.h"
#include "engine/base/Clock.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventKeyboard.h"
#include "engine/input/EventTouch.h"
#include "engine/input/Touch.h"
#include "engine/node/Director.h"
#include "replay/GameFingerprint.h"
#include "run/Runner.h"

using engine::Director;

namespace {

// Sixteen digits with leading zeros, so two sums line up in a message: 255 gives 00000000000000ff.
// The buffer has room for these and the terminating null.
std::string hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

}  // namespace

ReplayPlayback::ReplayPlayback(const Replay& replay, Host host) : replay_(replay), host_(std::move(host)) {}

// Touches still down at the end hold a reference each, given back here. The input hook captures
// this object and must go with it; the director is looked up without creating one, since it may
// already be gone.
ReplayPlayback::~ReplayPlayback() {
    for (auto& [id, touch] : touches_) touch->release();
    if (Director* director = Director::getInstanceIfExists()) director->afterInput = nullptr;
}

void ReplayPlayback::install(Runner& runner) {
    // Copied before the member is replaced; the new launch would otherwise call itself.
    auto launch = runner.launch;
    runner.launch = [this, launch](Runner& r, std::string& error) {
        // The order matters: the clock and the early events act on a launched game, so they follow
        // a successful launch. Frame 0 has no frame before it whose after-pass could deliver its
        // early events, so they are handed over here.
        if (!launch(r, error)) return false;
        if (engine::Clock::isManual()) engine::Clock::setMillis(replay_.clockMillis);
        // The pause screen of a connected match offers what it offered there.
        const int mode = replay_.settings.gameMode;
        if (HostScreens* screens = host_.screens ? host_.screens() : nullptr)
            screens->connected = mode == GAME_MODE_QUICK_GAME || mode == GAME_MODE_BLUETOOTH;
        deliverEarly(0);
        return true;
    };
    attachInput();
    runner.afterFrame.push_back([this](Runner& r, int) {
        if (!held) afterFrame(r);
    });
}

void ReplayPlayback::attachInput() {
    Director::getInstance()->afterInput = [this] {
        if (!held) deliverInFrame(frame_);
    };
}

// Expects the game to have been started again already: the last step delivers the early events of
// frame 0 straight into it, as the launch did. The old touches are released without an UP or
// CANCEL. Earlier checks and any difference are forgotten.
void ReplayPlayback::reset() {
    for (auto& [id, touch] : touches_) touch->release();
    touches_.clear();
    cursor_ = 0;
    frame_ = 0;
    checked_ = 0;
    lastMatched_ = -1;
    difference_.clear();
    deliverEarly(0);
}

void ReplayPlayback::deliverEarly(int frame) {
    // The cursor stays put, since the in-frame pass and the checksum pass walk the same events
    // again. If frame 7 holds a host call, a touch and a checksum, this pass takes the first,
    // deliverInFrame the second, and afterFrame compares the third and moves on by 3.
    for (size_t i = cursor_; i < replay_.events.size() && replay_.events[i].frame == frame; ++i) {
        const ReplayEvent& e = replay_.events[i];
        if (e.early && e.kind != ReplayEvent::Kind::SUM) deliver(e);
    }
}

void ReplayPlayback::deliverInFrame(int frame) {
    if (finished()) return;
    for (size_t i = cursor_; i < replay_.events.size() && replay_.events[i].frame == frame; ++i) {
        const ReplayEvent& e = replay_.events[i];
        if (!e.early && e.kind != ReplayEvent::Kind::SUM) deliver(e);
    }
}

void ReplayPlayback::deliver(const ReplayEvent& e) {
    engine::EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    delivering_ = true;
    // Clears the flag on every way out, an exception included. ReplayPlayer's input filter reads
    // it to tell the replay's input from the window's, so it has to stay set during the whole
    // dispatch.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{delivering_};
    auto touchPhase = [&](engine::EventTouch::EventCode code, engine::Touch* touch) {
        engine::EventTouch event(code, touch);
        dispatcher->dispatchTouchEvent(&event);
    };
    // Takes the touch off the map without releasing it: the reference passes to the caller, who
    // must release it. An id that is not down gives null.
    auto drop = [&](int id) {
        auto found = touches_.find(id);
        if (found == touches_.end()) return static_cast<engine::Touch*>(nullptr);
        engine::Touch* touch = found->second;
        touches_.erase(found);
        return touch;
    };
    switch (e.kind) {
        case ReplayEvent::Kind::DOWN: {
            // A second DOWN for an id still down replaces the old touch; the game gets no end
            // event for the old one.
            if (engine::Touch* old = drop(e.id)) old->release();
            // The reference from new is the map's, held until UP, CANCEL, a new DOWN of the same
            // id, reset or the destructor.
            auto* touch = new engine::Touch();
            touch->setTouchInfo(e.id, engine::Vec2(e.x, e.y));
            touches_[e.id] = touch;
            touchPhase(engine::EventTouch::EventCode::BEGAN, touch);
            break;
        }
        case ReplayEvent::Kind::MOVE: {
            auto found = touches_.find(e.id);
            // A MOVE without its DOWN is skipped, as is an UP or CANCEL below.
            if (found == touches_.end()) break;
            found->second->moveTo(engine::Vec2(e.x, e.y));
            touchPhase(engine::EventTouch::EventCode::MOVED, found->second);
            break;
        }
        case ReplayEvent::Kind::UP:
        case ReplayEvent::Kind::CANCEL: {
            engine::Touch* touch = drop(e.id);
            if (!touch) break;
            // A cancelled touch keeps its last position; the event's own coordinates are used for
            // UP alone.
            if (e.kind == ReplayEvent::Kind::UP) touch->moveTo(engine::Vec2(e.x, e.y));
            touchPhase(e.kind == ReplayEvent::Kind::UP ? engine::EventTouch::EventCode::ENDED
                                                       : engine::EventTouch::EventCode::CANCELLED,
                       touch);
            // Released after the dispatch, because the event still points to the touch while
            // listeners handle it.
            touch->release();
            break;
        }
        case ReplayEvent::Kind::KEY: {
            engine::EventKeyboard event(engine::KeyCode(e.key), e.pressed);
            dispatcher->dispatchEvent(&event);
            break;
        }
        case ReplayEvent::Kind::TEXT: {
            engine::EventKeyboard event{e.text};
            dispatcher->dispatchEvent(&event);
            break;
        }
        case ReplayEvent::Kind::HOST:
            if (host_.hostMessage) host_.hostMessage(e.code, e.text);
            break;
        case ReplayEvent::Kind::RELOAD:
            if (host_.reload) host_.reload();
            break;
        case ReplayEvent::Kind::PEER:
            // As the peer link hands it over: into the queue, which the connected match reads this frame.
            flickNativeMessage(e.code, e.text);
            break;
        case ReplayEvent::Kind::SCREEN:
            if (HostScreens* screens = host_.screens ? host_.screens() : nullptr) {
                if (e.text == "notice") {
                    screens->notice(e.first, e.second);
                } else if (e.text == "dismiss") {
                    screens->dismiss();
                } else if (e.text == "close") {
                    screens->askOnClosing();
                } else {
                    screens->pressButton(e.first);
                }
            }
            break;
        // Both delivering passes leave checksums out; the case completes the switch.
        case ReplayEvent::Kind::SUM:
            break;
    }
}

void ReplayPlayback::differs(Runner& runner, const std::string& what) {
    // The first difference is kept, since later ones usually follow from it. With keepGoing the
    // text is stored but the run goes on.
    if (!difference_.empty()) return;
    difference_ = what;
    if (keepGoing) return;
    runner.setExitStatus(EXIT_DIFFERS);
    runner.quit();
}

void ReplayPlayback::afterFrame(Runner& runner) {
    if (finished()) return;
    const int frame = frame_;
    size_t i = cursor_;
    for (; i < replay_.events.size() && replay_.events[i].frame == frame; ++i) {
        const ReplayEvent& e = replay_.events[i];
        // A checksum that is not compared is still stepped over, so the cursor reaches the next
        // frame with verification off or after a difference.
        if (e.kind != ReplayEvent::Kind::SUM || !verify || !difference_.empty()) continue;
        const uint64_t now = GameFingerprint::bodies();
        ++checked_;
        if (now == e.sum) {
            lastMatched_ = frame;
            continue;
        }
        differs(
            runner,
            "the replay differs at frame " + std::to_string(frame) + " (line " + std::to_string(e.line) +
                "): the bodies' checksum is " + hex(now) + ", the recording saw " + hex(e.sum) +
                (lastMatched_ >= 0 ? " (they last matched after frame " + std::to_string(lastMatched_) + ")"
                                   : ""));
    }
    cursor_ = i;
    // The score is compared before the state, so a wrong score is named with its numbers and the
    // broader message is left for games whose scores agree.
    if (frame == replay_.end.frame && verify && difference_.empty()) {
        int left = 0, right = 0;
        GameFingerprint::score(left, right);
        if (left != replay_.end.leftScore || right != replay_.end.rightScore) {
            differs(runner,
                    "the replay differs at frame " + std::to_string(frame) + ", its last: the score is " +
                        std::to_string(left) + "-" + std::to_string(right) + ", the recording saw " +
                        std::to_string(replay_.end.leftScore) + "-" + std::to_string(replay_.end.rightScore));
        } else if (GameFingerprint::state() != replay_.end.state) {
            differs(runner,
                    "the replay differs at frame " + std::to_string(frame) +
                        ", its last: the game's state (its statistics, states and places) is not the one "
                        "the recording saw");
        }
    }
    // Counted before the callback and the next early events, so frame() already names the coming
    // frame while frameDone gets the one just run. After the last frame, finished() turns true and
    // nothing more is delivered.
    ++frame_;
    if (frameDone) frameDone(frame);
    if (finished()) return;
    // The run is about to quit at this difference, so the next frame gets no input.
    if (!difference_.empty() && !keepGoing) return;
    deliverEarly(frame_);
}
