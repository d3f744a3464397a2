/*
 * Records a game's input so that it can be played again, and saves it when the game ends.
 * Observers on the dispatcher and the connected match, together with the host's calls, pass events
 * to add(), which stamps them with a frame number relative to the game's first frame and drops
 * them when nothing is being recorded. After each frame the bodies' checksum is added at a fixed
 * interval. In the per-game mode the score and state are also noted then, and the recording closes
 * itself once the game layer is gone; finish() sorts, trims and writes the result.
 */
#include "replay/ReplayRecorder.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>

#include "connected/ConnectedMatchLayer.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventKeyboard.h"
#include "engine/input/EventTouch.h"
#include "engine/input/Touch.h"
#include "engine/node/Director.h"
#include "host/Command.h"
#include "replay/GameFingerprint.h"
#include "replay/ReplayLibrary.h"
#include "run/Options.h"
#include "trace/Dump.h"

using engine::Director;

namespace {

// UTC in the form that ReplayLibrary::newPath expects for the start time.
std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// A command's text as the peer sent it: its items joined again (reading it splits it the same way).
std::string commandText(const Command& command) {
    std::string text;
    for (size_t i = 0; i < command.items.size(); ++i) {
        if (i > 0) text += ';';
        text += command.items[i];
    }
    return text;
}

}  // namespace

ReplayRecorder::ReplayRecorder(std::optional<std::string> file, bool library, engine::Size size)
    : file_(std::move(file)), library_(library), size_(size) {
    engine::EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // The observers capture this object and stay set for its whole life, between recordings too;
    // the destructor clears them.
    dispatcher->touchObserver = [this](const engine::EventTouch& event) {
        ReplayEvent e;
        switch (event.getEventCode()) {
            case engine::EventTouch::EventCode::BEGAN:
                e.kind = ReplayEvent::Kind::DOWN;
                break;
            case engine::EventTouch::EventCode::MOVED:
                e.kind = ReplayEvent::Kind::MOVE;
                break;
            case engine::EventTouch::EventCode::ENDED:
                e.kind = ReplayEvent::Kind::UP;
                break;
            case engine::EventTouch::EventCode::CANCELLED:
                e.kind = ReplayEvent::Kind::CANCEL;
                break;
        }
        // Ids outside 0 to 15 are stored as the nearest end, so 20 becomes 15.
        e.id = std::clamp(event.getTouch()->getId(), 0, 15);
        e.x = event.getTouch()->getLocation().x;
        e.y = event.getTouch()->getLocation().y;
        // Input that arrives between frames is marked early, which tells the playback to deliver
        // it before the frame instead of at the input point within it.
        e.early = !Director::getInstance()->isInFrame();
        add(e);
    };
    dispatcher->keyObserver = [this](const engine::EventKeyboard& event) {
        ReplayEvent e;
        if (event.getKeyCode() == engine::KeyCode::TEXT) {
            e.kind = ReplayEvent::Kind::TEXT;
            e.text = event.getText();
        } else {
            e.kind = ReplayEvent::Kind::KEY;
            e.key = int(event.getKeyCode());
            e.pressed = event.isPressed();
        }
        e.early = !Director::getInstance()->isInFrame();
        add(e);
    };
    ConnectedMatchLayer::commandObserver = [this](const Command& command) {
        ReplayEvent e;
        e.kind = ReplayEvent::Kind::PEER;
        // Marked early even though the match reads the command during its frame: the playback puts
        // it into the queue beforehand, and the match then takes it out in that same frame.
        e.early = true;
        e.code = command.code;
        e.text = commandText(command);
        add(e);
    };
}

ReplayRecorder::~ReplayRecorder() {
    ConnectedMatchLayer::commandObserver = nullptr;
    // Does not create a director just to clear its hooks when it has already gone.
    if (Director* director = Director::getInstanceIfExists()) {
        director->getEventDispatcher()->touchObserver = nullptr;
        director->getEventDispatcher()->keyObserver = nullptr;
    }
}

uint64_t ReplayRecorder::freshSeed() {
    std::random_device device;
    // The first draw fills the upper 32 bits, the second the lower.
    return (uint64_t(device()) << 32) ^ uint64_t(device());
}

int ReplayRecorder::relativeFrame() const {
    // Subtracted as signed numbers, because the origin can lie one frame ahead and the result must
    // then be -1 rather than a huge unsigned value.
    return int(int64_t(Director::getInstance()->getTotalFrames()) - int64_t(origin_));
}

void ReplayRecorder::begin(const GameSettings& settings, uint64_t seed, int64_t clockMillis) {
    // A recording still open is finished and saved before replay_ is overwritten; a failure goes
    // to warn and does not stop the new one.
    if (recording_) {
        std::string error;
        if (!finish(error) && warn) warn(error);
    }
    replay_ = Replay();
    replay_.program = versionText();
    while (!replay_.program.empty() && replay_.program.back() == '\n') replay_.program.pop_back();
    replay_.started = utcNow();
    replay_.seed = seed;
    replay_.clockMillis = clockMillis;
    replay_.size = size_;
    replay_.language = Director::getInstance()->getCurrentLanguage();
    replay_.settings = settings;
    replay_.fromMenu = perGame;
    Director* director = Director::getInstance();
    // A game begun inside a frame counts from the next one: begun in frame 100, the origin is 101,
    // so the rest of that frame is -1 and is left out. Begun between frames, the coming frame is
    // 0.
    origin_ = director->getTotalFrames() + (director->isInFrame() ? 1 : 0);
    recording_ = true;
    gameSeen_ = false;
    lastGameFrame_ = -1;
}

void ReplayRecorder::beginGame(const GameSettings& settings) {
    // The game's chance and clock start from values the replay can set again: a seed drawn now (derived
    // from a fixed one, else from the system) and the clock moved on to a whole second.
    const uint64_t seed = engine::Random::seedFromSystem();
    engine::Random::setFixedSeed(seed);
    // Rounds down to the second and adds one, so the result is later than now and the clock does
    // not go back: 12345 becomes 13000, and so does 12000.
    const int64_t clock = engine::Clock::nowMillis() / 1000 * 1000 + 1000;
    if (engine::Clock::isManual()) engine::Clock::setMillis(clock);
    begin(settings, seed, clock);
}

void ReplayRecorder::add(ReplayEvent event) {
    if (!recording_) return;
    // Replaces any frame number the caller set.
    event.frame = relativeFrame();
    if (event.frame < 0) return;  // still the frame that started the game: the menu's input
    replay_.events.push_back(std::move(event));
}

void ReplayRecorder::hostMessage(int code, const std::string& text) {
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::HOST;
    e.early = true;
    e.code = code;
    e.text = text;
    add(e);
}

void ReplayRecorder::screenCall(const std::string& call, const std::string& first,
                                const std::string& second) {
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::SCREEN;
    e.early = true;
    e.text = call;
    e.first = first;
    e.second = second;
    add(e);
}

void ReplayRecorder::reload() {
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::RELOAD;
    e.early = true;
    add(e);
}

void ReplayRecorder::afterFrame() {
    if (!recording_) return;
    const int frame = relativeFrame() - 1;  // the frame just run
    // The frame in which the game was begun comes out as -1 and is not part of the recording.
    if (frame < 0) return;
    const bool game = Dump::runningGameLayer() != nullptr;
    if (perGame) {
        // The layer must have been seen once before its absence ends the recording, so frames that
        // pass before the game appears do not close it.
        if (gameSeen_ && !game) {
            std::string error;
            if (!finish(error) && warn) warn(error);
            return;
        }
        if (game) {
            gameSeen_ = true;
            lastGameFrame_ = frame;
            // Noted in each frame of the game, because the layer that holds these values is
            // already gone when the end is noticed.
            GameFingerprint::score(leftScore_, rightScore_);
            lastState_ = GameFingerprint::state();
        }
    }
    // Frame 0 has a checksum in each recording, then one follows at every multiple of the
    // interval.
    if (frame % replay_.every == 0) {
        ReplayEvent e;
        e.kind = ReplayEvent::Kind::SUM;
        e.frame = frame;
        e.sum = GameFingerprint::bodies();
        // Pushed directly, since add() would stamp the coming frame instead of the one just run.
        replay_.events.push_back(e);
    }
}

bool ReplayRecorder::finish(std::string& error) {
    if (!recording_) return true;
    // Cleared first, so a second call returns true without writing the replay again.
    recording_ = false;
    const int ran = relativeFrame() - 1;
    if (perGame) {
        // A game from the menu ends with the last frame it ran in; what came after was the menu's.
        if (lastGameFrame_ < 0) return true;
        replay_.end.frame = lastGameFrame_;
        replay_.end.leftScore = leftScore_;
        replay_.end.rightScore = rightScore_;
        replay_.end.state = lastState_;
    } else {
        if (ran < 0) return true;
        replay_.end.frame = ran;
        GameFingerprint::score(replay_.end.leftScore, replay_.end.rightScore);
        replay_.end.state = GameFingerprint::state();
    }
    // The playback reads each frame's events as one unbroken stretch, so the order by frame is
    // required. A checksum is pushed after its frame and can land behind early events of the next;
    // the stable sort moves it back and keeps the order within a frame.
    std::vector<ReplayEvent>& events = replay_.events;
    // By frame; within a frame as they came.
    std::stable_sort(events.begin(), events.end(),
                     [](const ReplayEvent& a, const ReplayEvent& b) { return a.frame < b.frame; });
    // Drops what came after the end: if the game last ran in frame 899, input or a checksum from
    // frame 905 goes.
    events.erase(std::remove_if(events.begin(), events.end(),
                                [&](const ReplayEvent& e) { return e.frame > replay_.end.frame; }),
                 events.end());
    return write(error);
}

// The named file and the library are saved independently, so a failure of the first does not keep
// the game out of the second. When both fail, the file's error is the one returned.
bool ReplayRecorder::write(std::string& error) {
    bool ok = true;
    if (file_) {
        if (replay_.save(*file_, error)) {
            if (written) written(*file_);
        } else {
            ok = false;
        }
    }
    // Without a folder to keep replays in, the library copy is skipped and this is not a failure.
    if (library_ && !ReplayLibrary::directory().empty()) {
        const std::string path =
            ReplayLibrary::newPath(replay_.started, replayModeName(replay_.settings.gameMode));
        std::string libraryError;
        if (replay_.save(path, libraryError)) {
            // Pruned after a successful save, so the new replay counts among those kept and a
            // failed save removes no old one.
            ReplayLibrary::prune();
            if (written) written(path);
        } else if (ok) {
            error = libraryError;
            ok = false;
        }
    }
    return ok;
}
