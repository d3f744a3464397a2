#pragma once
// A computer opponent for one side of a pass-and-play match. After every frame it looks at what a player
// sees (whose turn it is and in which stage, where discs, goalkeepers and ball are, which buttons show)
// and, when it is its move and everything rests, hands a copy of the world to its thinking thread. The
// decision comes back a fixed number of frames later (a short, visible moment of thought; headless runs
// wait for it at that frame, so that reruns with a seed are identical) and is played with the touches a
// person makes: a drag back from its disc and a release, a tap on the kick button, a tap on its kicker,
// the joystick to put its goalkeeper on the line between ball and goal, and the confirm button.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "cpu/Hand.h"
#include "cpu/Planner.h"
#include "cpu/ThinkingWorker.h"

class MatchLayer;
struct GameSnapshot;

namespace cpu {

class ComputerPlayer {
  public:
    /// Plays `team` (1 or 2) at `level` (1 to 3) through `hand` (borrowed; must outlive the player).
    /// `waitForThought`: the frame loop waits for a late decision at its frame (headless runs).
    ComputerPlayer(int team, int level, uint64_t seed, Hand& hand, bool waitForThought);
    ~ComputerPlayer();
    ComputerPlayer(const ComputerPlayer&) = delete;
    ComputerPlayer& operator=(const ComputerPlayer&) = delete;

    /// Called after every frame with the running match (null when none); `screenShown`: a host screen
    /// (pause, final) covers the game.
    void afterFrame(int frame, const MatchLayer* layer, bool screenShown = false);

    int team() const { return team_; }
    int level() const { return level_.number; }
    /// Frames between asking the thinking thread and playing its answer.
    int thinkFrames() const;

    /// What `team` (1 or 2) sees of `layer` when it is to flick: false when it has no disc to flick or
    /// the world cannot be copied.
    static bool situationFor(const MatchLayer& layer, int team, Situation& out);

    /// A question about the next move waits for its answer.
    bool thinking() const { return question_.has_value(); }

    /// The last decision played (kind NONE before the first).
    const Decision& lastDecision() const { return last_; }

  private:
    struct Input {
        enum class Kind { DOWN, MOVE, UP } kind = Kind::DOWN;
        engine::Vec2 at;
        int waitAfter = 0;  ///< frames without input after this one
    };
    struct Question {
        uint64_t id = 0;
        int frame = 0;
        std::string key;                    ///< the turn and stage it was asked about
        const MatchLayer* layer = nullptr;  ///< the match it was asked about (a restart makes a new one)
    };

    void play(const Decision& decision, const Situation& situation);
    void planFlick(const engine::Vec2& from, const engine::Vec2& release);
    void planTap(const engine::Vec2& at, int waitAfter);
    void planKeeper(const MatchLayer& layer, const GameSnapshot& seen);
    engine::Vec2 buttonPoint() const;

    int team_;
    Level level_;
    Hand& hand_;
    bool waitForThought_;
    std::mt19937_64 random_;
    std::unique_ptr<ThinkingWorker> worker_;
    std::deque<Input> planned_;
    const MatchLayer* plannedFor_ = nullptr;  ///< the match the planned inputs are meant for
    bool fingerDown_ = false;                 ///< a touch began and has not ended
    engine::Vec2 fingerAt_;
    int waitFrames_ = 0;
    int restFrames_ = 0;
    std::optional<Question> question_;
    Situation asked_;           ///< the situation of the question, for playing its answer
    int announcedKicker_ = -1;  ///< the disc chosen when the shot was announced
    bool keeperPlaced_ = false;
    engine::Size window_;
    Decision last_;
};

}  // namespace cpu
