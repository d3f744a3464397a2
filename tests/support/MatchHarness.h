#pragma once
// The match harness of the tests. MatchHarness runs a real match headless: the recording host hands out
// `properties`, the application reads them and launches the pass-and-play layer as the running scene,
// and the seedable generator is fixed so that the kick-off draw is `kickOffDraw`. RunningMatch starts that
// match in SetUp. BareMatchLayer is the match layer put together directly for the pieces' tests (no
// match flow, nothing scheduled): they drive the layer's own frame update with simulate().
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "app/GameApplication.h"
#include "config/GameProperties.h"
#include "engine/base/Random.h"
#include "engine/base/Types.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "framework/State.h"
#include "framework/StateMachine.h"
#include "framework/Telegram.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/SoccerTeam.h"
#include "scenes/BaseLayer.h"
#include "scenes/MatchLayer.h"
#include "scenes/PassAndPlayLayer.h"
#include "support/HeadlessFixture.h"
#include "support/MatchSupport.h"
#include "support/RecordingHost.h"

/// A match layer with the pitch, register, dispatcher, an empty match-flow machine, the HUD, two teams
/// in formation and the ball, and nothing else: no match flow, no frame loop of its own.
class BareMatchLayer final : public MatchLayer {
  public:
    /// Autoreleased; `remoteTeam2` makes the second side a remote one (BluetoothButtonSprite pieces).
    static BareMatchLayer* create(bool remoteTeam2 = false, bool drawPitch = false);

    /// Runs the match layer's own frame update `frames` times at the director's frame interval.
    void simulate(int frames = 1);

    void update(float) override {}
    void onMenuButtonClick(int) override {}
    void initTeams() override {}
    void initBall() override {}
    void handleFault() override {}

  private:
    bool build(bool remoteTeam2, bool drawPitch);
};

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

class MatchHarness : public HeadlessFixture {
  protected:
    MatchHarness();
    void TearDown() override;

    /// The host's settings record for the next match (pass and play, 120 s periods, "Ana" with coat 1
    /// and uniform 2 against "Bruno" with coat 3 and uniform 4). A connected mode gets a
    /// ConnectedMatchProperties with the same values. Change it before startMatch.
    MatchProperties properties;
    /// The kick-off draw of the next match, 1 to 100 (up to 50: team 1 kicks off).
    int kickOffDraw = 50;

    /// Builds the match from `properties` and runs it for one frame; `layer` is its layer.
    void startMatch();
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
    static int effectsPlayed(const std::string& path);
    /// Where tests leave screenshots a person looks at: screenshots/ under the test's working directory
    /// (the build tree).
    static std::string keptScreenshot(const std::string& name);

    RecordingHost host;
    std::unique_ptr<GameApplication> application;
    PassAndPlayLayer* layer = nullptr;
    std::vector<ProbeBallState::Received> received;
};

/// The harness with its match started in SetUp.
class RunningMatch : public MatchHarness {
  protected:
    void SetUp() override;
};

/// True when the two points are within `tolerance` points of each other.
bool near(const engine::Vec2& a, const engine::Vec2& b, float tolerance = 0.5f);
