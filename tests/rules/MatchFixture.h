#pragma once
// A pass-and-play match running headless for the rule tests: the real layer, teams, ball, HUD and
// buttons, a recording host, and helpers to put the teams into given states, place and stop bodies and
// count the telegrams the ball receives.
#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "app/GameApplication.h"
#include "engine/base/Types.h"
#include "framework/State.h"
#include "framework/StateMachine.h"
#include "framework/Telegram.h"
#include "pieces/BallSprite.h"
#include "pieces/SoccerTeam.h"
#include "scenes/PassAndPlayLayer.h"
#include "support/HeadlessFixture.h"
#include "support/RecordingHost.h"

/// A ball state that only records the broadcasts the ball receives (the ball comes first in every
/// broadcast), with the number of host calls made before each one.
class ProbeBallState : public State<BallSprite> {
  public:
    struct Received {
        Telegram::MESSAGE_TYPE type;
        size_t hostCallsBefore;
    };
    ProbeBallState(Field* field, const RecordingHost* host, std::vector<Received>* log)
        : State<BallSprite>(field, "Probe"), host(host), log(log) {}
    void Enter(BallSprite*) override {}
    void Execute(BallSprite*) override {}
    void Exit(BallSprite*) override {}
    bool OnMessage(BallSprite*, const Telegram& telegram) override {
        log->push_back({telegram.type, host->calls.size()});
        return false;
    }

  private:
    const RecordingHost* host;
    std::vector<Received>* log;
};

class MatchFixture : public HeadlessFixture {
  protected:
    /// Settings of the match to build; change them in the derived constructor.
    int gameMode = GAME_MODE_PASS_AND_PLAY;
    int periodSeconds = 120;

    void SetUp() override;
    void TearDown() override;

    /// Steps frames until the start delay is over and the first period runs (fails the test otherwise).
    void startFirstPeriod();

    SoccerTeam* team1() const { return layer->team1; }
    SoccerTeam* team2() const { return layer->team2; }
    BallSprite* ball() const { return layer->ball; }
    Field* field() const { return layer->getField(); }

    template <typename S>
    static bool isIn(const SoccerTeam* team) {
        return team->getFSM()->IsInState<S>();
    }
    template <typename S>
    bool layerIsIn() const {
        return layer->getFSM()->IsInState<S>();
    }

    /// Changes the team's machine to a fresh S.
    template <typename S>
    void change(SoccerTeam* team) {
        team->getFSM()->ChangeState(std::make_unique<S>(field()));
    }
    /// Team 1 to a fresh S1, then team 2 to a fresh S2.
    template <typename S1, typename S2>
    void setStates() {
        change<S1>(team1());
        change<S2>(team2());
    }

    /// Every piece and the ball stop at once.
    void stopAllBodies();
    /// Ball to `position` (screen points) with `velocity` (metres per second); awake when moving.
    void placeBall(const engine::Vec2& position, const b2Vec2& velocity = b2Vec2(0.0f, 0.0f));
    /// The ball's position in screen points.
    engine::Vec2 ballPosition() const;
    /// Steps until the layer rests or `maxFrames` have run; returns the number of frames stepped.
    int stepUntilRest(int maxFrames = 600);
    /// Replaces the ball's state by a probe that records the broadcasts into `received`.
    void probeBroadcasts();

    /// sendMessage calls to the host with this code.
    std::vector<RecordingHost::Call> hostMessages(int code) const;
    /// Effects played with this path since SetUp.
    int effectsPlayed(const std::string& path) const;

    RecordingHost host;
    std::unique_ptr<GameApplication> application;
    PassAndPlayLayer* layer = nullptr;
    std::vector<ProbeBallState::Received> received;
};

/// True when the two points are within `tolerance` points of each other.
bool near(const engine::Vec2& a, const engine::Vec2& b, float tolerance = 0.5f);
