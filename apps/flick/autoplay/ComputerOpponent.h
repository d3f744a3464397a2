#pragma once
// The computer opponent in the desktop program: one computer player (`--cpu LEVEL`, for team 2 or the
// team `--cpu-team` names) and, with `--cpu2 LEVEL`, a second one for the other team. Their touches go
// through the headless backend like a script's, or straight to the game in a window like the mouse's.
// A headless run without anyone else to end it stops a while after the final whistle. In a window where
// a person plays the other team, the mouse cannot move the computer's team (HumanGuard).
#include <memory>
#include <vector>

#include "cpu/ComputerPlayer.h"
#include "cpu/HumanGuard.h"

class DesktopGame;
class ThinkingMark;
class Runner;
struct Options;

namespace engine {
class Touch;
}  // namespace engine

class ComputerOpponent {
  public:
    /// A computer player for `team` (1 or 2) at `level`; the other team stays with whoever plays it.
    /// `game` is borrowed and must outlive this object.
    ComputerOpponent(const Options& options, DesktopGame& game);
    ~ComputerOpponent();
    ComputerOpponent(const ComputerOpponent&) = delete;
    ComputerOpponent& operator=(const ComputerOpponent&) = delete;

    /// Adds a computer player for `team` at `level` (a start menu can call this for its choice).
    void addPlayer(int team, int level);
    /// The start menu's choice for the next game: one computer player for team 2 at `level`, or none
    /// for 0. Players of an earlier game are dropped.
    void chooseOpponent(int level);
    /// A computer player is deciding its next move (the "thinking" mark shows).
    bool thinking() const;
    /// Adds the per-frame hook to the runner.
    void install(Runner& runner);
    /// The teams the computer plays (for the autoplay to leave alone).
    bool plays(int team) const;

  private:
    class RunnerHand;
    void afterFrame(Runner& runner, int frame);

    DesktopGame& game_;
    bool headless_;
    bool endsRun_;  ///< nobody else presses quit after the final whistle
    uint64_t seed_;
    std::unique_ptr<RunnerHand> hand_;
    std::vector<std::unique_ptr<cpu::ComputerPlayer>> players_;
    bool guarded_;  ///< a person plays with the mouse beside the computer
    std::unique_ptr<cpu::HumanGuard> guard_;
    int endedFrames_ = -1;
    ThinkingMark* mark_ = nullptr;  ///< retained; shown over the running scene while a player thinks
};
