// The start handshakes and the pauses of the Bluetooth and quick-game layers.
#include <gtest/gtest.h>

#include <vector>

#include "ConnectedFixture.h"
#include "config/GameEvents.h"
#include "config/GameValues.h"
#include "connected/BluetoothLayer.h"
#include "engine/base/Clock.h"
#include "host/PeerProtocol.h"
#include "hud/MatchHudLayer.h"
#include "pieces/SoccerTeam.h"

namespace {

// Drives a Bluetooth or quick-game match frame by frame, playing the peer and the host by
// delivering their codes by hand, and checks the layer's state after each delivery. Code 1 passes
// the start handshake, 100 pauses, 101 resumes and 300 is a goal of the peer. The quick game
// reacts inside the delivery itself, while the Bluetooth layer needs a further step, or a poll
// after a resume. So the place of each step between a delivery and its check is part of what is
// tested.
class Handshake : public ConnectedFixture {
  protected:
    /// Steps one frame; returns the engine clock after it and how many code 1 messages it sent.
    std::pair<int64_t, size_t> frameWithProbes() {
        // The host's record keeps growing, so the frame's own messages are the difference between
        // the counts before and after the step.
        const size_t before = sent(1).size();
        step();
        return {engine::Clock::nowMillis(), sent(1).size() - before};
    }
};

TEST_F(Handshake, BluetoothJoinerProbesEveryHundredMillisecondsUntilTheServerAnswers) {
    // Read before the match starts, because the wait for the first probe is measured from entering
    // the layer, not from an earlier probe.
    const int64_t entered = engine::Clock::nowMillis();
    startMatch(GAME_MODE_BLUETOOTH, false);
    int64_t lastProbe = entered;
    int probes = 0;
    for (int frame = 0; frame < 30; ++frame) {
        const auto [now, sentNow] = frameWithProbes();
        ASSERT_LE(sentNow, 1u);
        // A probe goes out in exactly the frames in which more than 100 ms have passed since the last.
        EXPECT_EQ(sentNow == 1, now - lastProbe > GameValues::BLUETOOTH_START_CHECK_INTERVAL_MILLIS) << now;
        if (sentNow) {
            lastProbe = now;
            ++probes;
        }
    }
    // At about 33 ms a frame, three frames reach roughly 100 ms, which is not more than the
    // interval, so a probe can take four frames: 30 / 4 gives at least 7.
    EXPECT_GE(probes, 7);
    EXPECT_EQ(layerState(), "PreMatchStateBluetooth") << "no answer, no start";
    deliver(1, "");
    step();
    EXPECT_EQ(layerState(), "FirstPeriodState");
}

TEST_F(Handshake, BluetoothServerAnswersOnceAndStartsInTheSameFrame) {
    startMatch(GAME_MODE_BLUETOOTH, true);
    // Twenty frames span several probe intervals, so a server that probed by itself would show up
    // here.
    step(20);
    EXPECT_TRUE(sent(1).empty()) << "the server waits for the first probe";
    EXPECT_EQ(layerState(), "PreMatchStateBluetooth");
    deliver(1, "");
    step();
    EXPECT_EQ(sent(1).size(), 1u);
    EXPECT_EQ(layerState(), "FirstPeriodState");
    deliver(1, "");  // a late probe
    step(5);
    EXPECT_EQ(sent(1).size(), 1u);
    EXPECT_EQ(layerState(), "FirstPeriodState");
}

TEST_F(Handshake, QuickGameSaysReadyOnceAndStartsOnTheFirstReadyOnly) {
    startMatch(GAME_MODE_QUICK_GAME, true);
    step(20);
    EXPECT_EQ(sent(1).size(), 1u);
    EXPECT_EQ(layerState(), "PreMatchStateQuickGame");
    deliver(1, "");
    EXPECT_EQ(layerState(), "FirstPeriodState") << "READY starts the match at once";
    step(60);
    // The state object is compared rather than its name, since a restarted period would be called
    // "FirstPeriodState" too.
    const State<BaseLayer>* period = layer->getFSM()->getCurrentState();
    deliver(1, "");  // a repeated READY must not restart the running period
    step();
    EXPECT_EQ(layer->getFSM()->getCurrentState(), period);
    EXPECT_EQ(sent(1).size(), 1u);
}

/// A Bluetooth match in its first period, this side serving.
class BluetoothPause : public ConnectedFixture {
  protected:
    void SetUp() override {
        ConnectedFixture::SetUp();
        startMatch(GAME_MODE_BLUETOOTH, true);
        startFirstPeriod();
        // The base pointer doesn't offer the Bluetooth pause flags, hence the cast; a failed
        // assertion here keeps the test body from running on null.
        bluetooth = dynamic_cast<BluetoothLayer*>(layer);
        ASSERT_NE(bluetooth, nullptr);
    }
    BluetoothLayer* bluetooth = nullptr;
};

TEST_F(BluetoothPause, APauseDuringAGoalHoldsUntilTheResumeTickAfterTheHostResumes) {
    deliver(300, "2");  // the peer's goal
    step();
    ASSERT_TRUE(layer->paused);
    deliver(100, "");  // the host's pause
    EXPECT_EQ(host.count("showStatistics"), 1);
    // Longer than a goal pause lasts by itself: the next test sees one end within 3.6 s.
    stepSeconds(5.0f);
    EXPECT_TRUE(layer->paused) << "the goal pause does not end by itself during a host pause";
    deliver(101, "");
    EXPECT_FALSE(bluetooth->waitingForResume);
    EXPECT_TRUE(layer->paused) << "the resume takes effect on the next poll";
    int frames = 0;
    // The frame limit turns a resume that never comes into a failure instead of an endless loop.
    while (layer->paused && frames < 30) {
        step();
        ++frames;
    }
    EXPECT_FALSE(layer->paused);
    // 0.5 s is 15 frames at 30 frames a second, with one more for rounding.
    EXPECT_LE(frames, 16) << "within one 0.5 s poll";
    EXPECT_FALSE(bluetooth->pauseReceived);
}

TEST_F(BluetoothPause, AGoalAfterAnEarlierPauseEndsItsPauseByItself) {
    deliver(100, "");
    deliver(101, "");
    // Outlasts one 0.5 s poll, so the first pause has fully ended before the goal; anything left
    // over from it would hold the goal pause below.
    stepSeconds(0.6f);
    ASSERT_FALSE(layer->paused);
    deliver(300, "2");
    step();
    ASSERT_TRUE(layer->paused);
    stepSeconds(3.6f);
    EXPECT_FALSE(layer->paused);
}

class QuickGamePause : public ConnectedFixture {};

TEST_F(QuickGamePause, APauseDuringAGoalHoldsUntilTheHostResumes) {
    startMatch(GAME_MODE_QUICK_GAME, true);
    startFirstPeriod();
    deliver(300, "2");  // the peer's goal
    step();
    ASSERT_TRUE(layer->paused);
    deliver(100, "");
    stepSeconds(5.0f);
    EXPECT_TRUE(layer->paused) << "the goal pause ended behind the host's pause";
    EXPECT_TRUE(team1()->timerPaused);
    deliver(101, "");
    // No step in between: unlike the Bluetooth layer, the resume has to work within the delivery.
    EXPECT_FALSE(layer->paused);
}

TEST_F(QuickGamePause, PauseAndResumeActAtOnce) {
    startMatch(GAME_MODE_QUICK_GAME, true);
    startFirstPeriod();
    deliver(100, "");
    EXPECT_TRUE(layer->paused);
    EXPECT_EQ(host.count("showStatistics"), 1);
    deliver(101, "");
    EXPECT_FALSE(layer->paused);
}

/// A connected layer and which device it runs on.
struct LayerCase {
    int gameMode;
    bool isServer;
};

// GoogleTest needs unique names of plain letters and digits; a Bluetooth case with isServer false
// becomes "BluetoothJoiner".
std::string caseName(const ::testing::TestParamInfo<LayerCase>& info) {
    return std::string(info.param.gameMode == GAME_MODE_BLUETOOTH ? "Bluetooth" : "QuickGame") +
           (info.param.isServer ? "Server" : "Joiner");
}

class PauseBeforeKickOff : public ConnectedFixture, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(PauseBeforeKickOff, TheKickOffKeepsThePauseAndTheResumeStartsEverything) {
    const LayerCase& row = GetParam();
    startMatch(row.gameMode, row.isServer, 20);
    step(3);
    deliver(100, "");  // the host's pause, asked for here or relayed from the other device
    ASSERT_TRUE(layer->paused);
    startFirstPeriod();
    // Team 1 belongs to the server, so the peer's team is 2 when this side serves and 1 when it
    // joins.
    SoccerTeam* peerTeam = row.isServer ? team2() : team1();
    // The peer's goalkeeper placed, sent before its side saw the pause.
    const b2Vec2 keeperBefore = keeperAt(peerTeam);
    // Moved by 0.5 so that obeying the command is visible: y must stay at the old value during the
    // pause and reach this one after it.
    const b2Vec2 keeperSent(keeperBefore.x, keeperBefore.y + 0.5f);
    deliver(220, PeerProtocol::goalkeeperReadyText(row.isServer ? 2 : 1, keeperSent));
    const std::string clockAtKickOff = layer->hud->getTimeText();
    stepSeconds(3.0f);
    EXPECT_TRUE(layer->paused) << "the kick-off undid the pause";
    EXPECT_TRUE(layer->isPausedByUser());
    EXPECT_TRUE(team1()->timerPaused);
    EXPECT_TRUE(team2()->timerPaused);
    EXPECT_EQ(layer->hud->getTimeText(), clockAtKickOff) << "the period clock ran behind the pause";
    EXPECT_EQ(queued(), 1) << "a peer command ran behind the pause";
    EXPECT_EQ(keeperAt(peerTeam).y, keeperBefore.y);

    deliver(101, "");
    // The quick game has already resumed here and skips the loop.
    for (int frame = 0; frame < 30 && layer->paused; ++frame) step();  // the Bluetooth dialog polls
    ASSERT_FALSE(layer->paused);
    EXPECT_FALSE(layer->isPausedByUser());
    // The command held back during the pause is taken from the queue in a frame after the resume,
    // not by the resume itself.
    step();
    EXPECT_EQ(queued(), 0);
    EXPECT_NEAR(keeperAt(peerTeam).y, keeperSent.y, 1e-3f);
    EXPECT_FALSE(team1()->timerPaused);
    EXPECT_FALSE(team2()->timerPaused);
    stepSeconds(2.0f);
    EXPECT_NE(layer->hud->getTimeText(), clockAtKickOff) << "the period clock did not start on the resume";
}

// Both roles are run for each layer because the role decides which team, and so which goalkeeper,
// the peer's command moves.
INSTANTIATE_TEST_SUITE_P(BothLayers, PauseBeforeKickOff,
                         ::testing::Values(LayerCase{GAME_MODE_BLUETOOTH, true},
                                           LayerCase{GAME_MODE_BLUETOOTH, false},
                                           LayerCase{GAME_MODE_QUICK_GAME, true},
                                           LayerCase{GAME_MODE_QUICK_GAME, false}),
                         caseName);

}  // namespace
