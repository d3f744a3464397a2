#pragma once
// Watching a replay in the window: pause (Space), speed x0.5, x1, x4 or x16 (Down and Up), 10 s back or
// forward (Left and Right, by playing the game again undrawn from its start, or on, to the frame), a
// progress bar with the goals marked, and Escape to leave. The player takes the window's mouse and keys
// for these controls; the game sees only the replay's input.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "replay/ReplayFile.h"
#include "replay/ReplayPlayback.h"

class Runner;

namespace engine {
class DrawNode;
class Event;
class Label;
class Node;
}  // namespace engine

class ReplayPlayer {
  public:
    static constexpr int JUMP_FRAMES = 300;  ///< 10 s
    static constexpr float SPEEDS[] = {0.5f, 1.0f, 4.0f, 16.0f};

    /// Everything borrowed must outlive the player.
    ReplayPlayer(const Replay& replay, ReplayPlayback& playback);
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    /// The game from its start again: the empty start scene reloaded, the seed and the clock set back.
    std::function<void()> restart;
    /// Escape: back to the list of replays (or the end of the program).
    std::function<void()> leave;
    /// Writes a trace line (the player's state when it changes).
    std::function<void(const nlohmann::ordered_json& fields)> note;

    /// Hooks the runner's frames: call after every other afterFrame hook is in place.
    void install(Runner& runner);
    /// Takes the window's input and shows the overlay; `others` are what must run after each frame the
    /// player steps itself (the game's own frame hooks, the playback's), and frameHook() is called after
    /// each of the runner's frames by whoever attached it.
    void attach(Runner& runner, std::vector<std::function<void(Runner&, int)>> others);
    void frameHook(Runner& runner) { afterFrame(runner); }
    /// Stops taking the window's input and removes the overlay.
    void uninstall();

    void togglePause();
    /// Index into SPEEDS.
    void setSpeed(int index);
    /// Jumps by `frames` (negative: back), within the replay.
    void jump(int frames);
    /// For the dump and the trace: frame, speed, paused, the goals' frames, where the bar and its line
    /// of text end (screen points).
    nlohmann::ordered_json describe() const;

  private:
    bool onInput(engine::Event& event);
    void afterFrame(Runner& runner);
    /// Steps `count` frames undrawn (the replay's input and checks as usual).
    void stepUndrawn(int count);
    void stepOne();
    void findGoals();
    void updateOverlay();
    void changed();

    const Replay& replay_;
    ReplayPlayback& playback_;
    Runner* runner_ = nullptr;
    std::vector<std::function<void(Runner&, int)>> others_;  ///< the runner's other frame hooks
    int speed_ = 1;
    bool paused_ = false;
    int pendingJump_ = 0;
    bool jumpPending_ = false;
    bool halfFrame_ = false;           ///< at x0.5, the frame that waits
    std::vector<int> goals_;           ///< frames at which the score changed
    engine::Node* overlay_ = nullptr;  ///< retained
    engine::DrawNode* bar_ = nullptr;
    engine::Label* label_ = nullptr;
    bool installed_ = false;
    bool goalsFound_ = false;
    float barLeft_ = 0, barRight_ = 0;  ///< where the bar is drawn (screen points)
};
