#pragma once
// A pass-and-play match running headless for the computer opponent's tests: the real layer, a recording
// host, team 2 kicking off, and helpers to set the scene of a shot (states, kicker, places of discs,
// goalkeepers and ball) and to let a computer player play through touches injected into the backend.
#include <functional>
#include <memory>
#include <vector>

#include "cpu/ComputerPlayer.h"
#include "cpu/Hand.h"
#include "scenes/GameSnapshot.h"
#include "scenes/PassAndPlayLayer.h"
#include "support/MatchHarness.h"

class CpuMatchFixture : public MatchHarness {
  protected:
    /// Ten-minute periods, team 2 kicking off; the match runs from here.
    void SetUp() override;

    /// What the match shows now.
    MatchSnapshot seen() const;
    /// One frame, then the computer player's turn to look and act.
    void stepWith(cpu::ComputerPlayer& player);

    /// Team 2 shoots (TeamKickState) with `kicker` (index) at `kickerAt`; team 1 waits. The other discs
    /// of team 2 leave the pitch; the ball, team 1's goalkeeper and team 1's discs (index order) go to
    /// the places given (points).
    void setUpShot(int kicker, const engine::Vec2& kickerAt, const engine::Vec2& ballAt,
                   const engine::Vec2& keeperAt, const std::vector<engine::Vec2>& team1At);
    /// Puts a body at `at` (screen points) and stops it.
    void place(b2Body* body, const engine::Vec2& at);

    /// Touches of the computer player, injected into the backend; `check` sees each before it goes.
    class InjectingHand : public cpu::Hand {
      public:
        enum class Phase { DOWN, MOVE, UP };
        explicit InjectingHand(CpuMatchFixture& fixture) : fixture_(fixture) {}
        void down(const engine::Vec2& at) override;
        void move(const engine::Vec2& at) override;
        void up(const engine::Vec2& at) override;
        std::function<void(Phase, const engine::Vec2&)> check;

      private:
        CpuMatchFixture& fixture_;
    };

    int frame = 0;
};
