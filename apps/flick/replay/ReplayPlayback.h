#pragma once
// Plays a replay into the running game: the program launches the game with the replay's settings, seed
// and clock, and this hands it the recorded input frame by frame (touches and keys straight to the
// engine's dispatcher at the point the backend delivers its own, host calls and peer commands between
// frames), compares the bodies' checksums where the recording kept them and, at the last frame, the
// score and the game's state.
#include <functional>
#include <string>
#include <unordered_map>

#include "replay/ReplayFile.h"

class HostScreens;
class Runner;

namespace engine {
class Touch;
}

class ReplayPlayback {
  public:
    /// Exit status of a verified replay that did not end the same.
    static constexpr int EXIT_DIFFERS = 4;

    /// What the playback asks of the program that runs the game.
    struct Host {
        /// The host calls the message entry (control codes at once, peer codes through its thread).
        std::function<void(int code, const std::string& text)> hostMessage;
        /// The host reloads the empty start scene.
        std::function<void()> reload;
        /// The host's screens over the game (null before the launch).
        std::function<HostScreens*()> screens;
    };

    /// `replay` is borrowed and must outlive the playback.
    ReplayPlayback(const Replay& replay, Host host);
    ~ReplayPlayback();
    ReplayPlayback(const ReplayPlayback&) = delete;
    ReplayPlayback& operator=(const ReplayPlayback&) = delete;

    /// Wraps the runner's launch (the clock and the first frame's host calls after it) and hooks the
    /// frames. Call after the game's install.
    void install(Runner& runner);
    /// Only takes the game's input hook (for a program that calls frameRan() itself).
    void attachInput();

    /// Compare with what the recording saw; the run ends at the first difference unless `keepGoing`.
    bool verify = false;
    bool keepGoing = false;
    /// While held, no frame counts as the replay's (the game is paused by the player of the replay).
    bool held = false;
    /// Back to the replay's first frame, for a game started again from its start (touches let go).
    void reset();
    /// True while the playback hands the game a recorded event.
    bool delivering() const { return delivering_; }
    /// Runs after each counted frame (a watching player steps frames itself and calls it).
    void frameRan(Runner& runner) { afterFrame(runner); }
    /// The frame about to run, counted from the game's first.
    int frame() const { return frame_; }
    /// True once the replay's last frame has run.
    bool finished() const { return frame_ > replay_.end.frame; }
    /// What differed first, or empty.
    const std::string& difference() const { return difference_; }
    /// Checksums compared so far.
    int checked() const { return checked_; }
    /// Called after each replayed frame with its number.
    std::function<void(int frame)> frameDone;

  private:
    void afterFrame(Runner& runner);
    void deliverEarly(int frame);
    void deliverInFrame(int frame);
    void deliver(const ReplayEvent& event);
    void differs(Runner& runner, const std::string& what);

    const Replay& replay_;
    Host host_;
    size_t cursor_ = 0;  ///< the first event of the frame about to run
    int frame_ = 0;
    int checked_ = 0;
    int lastMatched_ = -1;
    std::string difference_;
    bool delivering_ = false;
    std::unordered_map<int, engine::Touch*> touches_;  ///< by number, retained while down
};
