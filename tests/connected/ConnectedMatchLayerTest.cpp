// The connected layer as the passive or the active device: its first states, the receiving operation of
// every peer code, refused commands, one command a frame, half-time, the position correction and the
// positions it sends itself.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "ConnectedFixture.h"
#include "config/GameValues.h"
#include "config/Resources.h"
#include "connected/ConnectedTeamStates.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "field/Field.h"
#include "host/MessageHandler.h"
#include "host/PeerProtocol.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"
#include "pieces/SoccerTeam.h"

namespace {

// Counts how often one sound effect was played since the play log was last cleared, so a test that
// wants the effect of a single action clears the log first. Entries of another kind with the same
// path are not counted.
int effectsPlayed(const std::string& path) {
    int n = 0;
    for (const auto& record : engine::AudioEngine::getInstance()->getPlayLog())
        n += record.kind == engine::AudioEngine::Kind::EFFECT && record.path == path ? 1 : 0;
    return n;
}

class ConnectedLayer : public ConnectedFixture {
  protected:
    /// Everything a command could change, as one text: states, figures, places, motion, pause, sends.
    std::string fingerprint() const {
        std::ostringstream out;
        // The number of host calls is part of the text, so a refused command that still sent
        // something to the peer would show as a difference.
        out << layerState() << ' ' << ballState() << ' ' << layer->paused << ' ' << layer->foulCheckArmed
            << ' ' << host.calls.size() << '\n';
        for (const SoccerTeam* team : {team1(), team2()}) {
            // -1 stands for no kicker, so that setting or clearing one changes the text.
            out << stateOf(team) << ' ' << team->goals << ' ' << team->kicks << ' ' << team->faults << ' '
                << team->moves << ' ' << (team->kicker ? team->kicker->index : -1) << '\n';
            for (const FieldPiece* piece : team->pieces) {
                const b2Vec2 p = piece->body->GetPosition();
                out << p.x << ',' << p.y << ',' << piece->body->IsAwake() << ',' << piece->isKicker << ' ';
            }
            // The keeper's place is taken from its node and converted to metres, while the pieces
            // and the ball are read from their physics bodies.
            const b2Vec2 k = team->field->getPosInVexel(team->goalKeeper->getPosition());
            out << k.x << ',' << k.y << '\n';
        }
        const b2Vec2 b = layer->ball->body->GetPosition();
        out << b.x << ',' << b.y << ',' << layer->ball->body->IsAwake();
        return out.str();
    }
};

// Both roles in turn. The server plays team 1 and has the first move, so its ball referees; on the
// other device team 2 is the local one and sleeps until the turn is passed. The `remote` flags
// must be opposite on the two devices.
TEST_F(ConnectedLayer, EachSideStartsInItsConnectedStates) {
    struct Case {
        bool isServer;
        const char* team1;
        const char* team2;
        const char* ball;
    };
    for (const Case& c : {Case{true, "ConnectedMatchMyTeamPlayingState", "ConnectedMatchTeamWaitingState",
                               "ConnectedMatchBallStoppedState"},
                          Case{false, "ConnectedMatchTeamSleepingState", "ConnectedMatchMyTeamSleepingState",
                               "ConnectedMatchBallSleepingState"}}) {
        SCOPED_TRACE(c.isServer ? "server" : "other device");
        // A second match inside one test needs a full rebuild. This TearDown ends the match set up
        // before the loop or by the previous round, and the last SetUp is matched by the one gtest
        // calls after the test.
        TearDown();
        SetUp();
        startMatch(GAME_MODE_BLUETOOTH, c.isServer);
        EXPECT_EQ(stateOf(team1()), c.team1);
        EXPECT_EQ(stateOf(team2()), c.team2);
        EXPECT_EQ(ballState(), c.ball);
        EXPECT_TRUE(team1()->startedFirstPeriod);
        // The local team's pieces are played here, the remote team's replay the peer's flicks.
        EXPECT_EQ(team1()->remote, !c.isServer);
        EXPECT_EQ(team2()->remote, c.isServer);
        EXPECT_EQ(MessageHandler::getInstance().layer, layer);
        if (!c.isServer) {
            auto* sleeping =
                dynamic_cast<ConnectedMatchMyTeamSleepingState*>(team2()->getFSM()->getCurrentState());
            ASSERT_NE(sleeping, nullptr);
            EXPECT_EQ(sleeping->reason, ConnectedMatchMyTeamSleepingState::TURN_PASSED);
        }
    }
}

// The commands arrive before there is a layer to run them. Starting the match must empty the
// queue; otherwise the turn message 320 would act on the new match.
TEST_F(ConnectedLayer, StaleCommandsAreDroppedWhenTheMatchStarts) {
    deliver(320, "1");
    deliver(999, "left over");
    ASSERT_EQ(queued(), 2);
    startMatch(GAME_MODE_QUICK_GAME, false);
    EXPECT_EQ(queued(), 0);
}

/// The other device during the first period: team 2 is played here and sleeps, team 1 is the peer's.
class PassiveDevice : public ConnectedLayer {
  protected:
    // Leaves the match at rest in the first period. The bodies are stopped and the recorded calls
    // and sounds are cleared last, so what a test finds afterwards was caused by its own commands
    // and not by the kick-off.
    void SetUp() override {
        ConnectedLayer::SetUp();
        startMatch(GAME_MODE_QUICK_GAME, false);
        startFirstPeriod();
        step();  // the kick-off whistle
        stopAllBodies();
        host.calls.clear();
        engine::AudioEngine::getInstance()->clearPlayLog();
    }
    /// Delivers the command and runs the frame that executes it.
    void run(int code, const std::string& text) {
        deliver(code, text);
        step();
    }
};

// Each row names a code, its text and what must have changed one frame later. The checks reach the
// match through the fixture and not through saved pointers, because every row runs in a newly
// built match.
TEST_F(PassiveDevice, EveryPeerCodeRunsItsReceivingOperation) {
    struct Case {
        int code;
        std::string text;
        std::function<void()> check;
    };
    const Case cases[] = {
        {200, "1;0;1.000000;0.000000;10.000000;1.000000;",
         [&] {
             // The impulse -(force x multiplier) x direction: the disc leaves towards -x.
             const b2Body* body = team1()->getButton(0)->body;
             // The items are team 1, piece 0, direction (1, 0), force 10 and multiplier 1. The
             // impulse is therefore -(10 x 1) x (1, 0) = (-10, 0), which is why the speed in x is
             // negative.
             EXPECT_TRUE(body->IsAwake());
             EXPECT_LT(body->GetLinearVelocity().x, 0.0f);
             EXPECT_EQ(team1()->moves, 1);
         }},
        {210, "1",
         [&] {
             // An announced shot is no kick yet: it counts when it is taken.
             EXPECT_EQ(team1()->kicks, 0);
             EXPECT_EQ(team2()->kicks, 0);
         }},
        {211, "1;2",
         [&] {
             // "1;2" is team 1 and its piece with index 2. Pieces are counted from 0, teams from
             // 1.
             EXPECT_EQ(team1()->kicker, team1()->getButton(2));
             EXPECT_TRUE(team1()->getButton(2)->isKicker);
             // KICKER_SELECTED: the local team prepares its goalkeeper, the ball referees here now.
             EXPECT_EQ(stateOf(team2()), "ConnectedMatchGKPreparingState");
             EXPECT_EQ(stateOf(team1()), "ConnectedMatchTeamWaitingState");
             EXPECT_EQ(ballState(), "ConnectedMatchBallStoppedState");
         }},
        {220, "1;2.500000;4.000000",
         [&] {
             // The position is sent in metres and kept on the node in another unit, so it is
             // compared with a small tolerance after the way there and back.
             const b2Vec2 keeper = layer->getField()->getPosInVexel(team1()->goalKeeper->getPosition());
             EXPECT_NEAR(keeper.x, 2.5f, 1e-3f);
             EXPECT_NEAR(keeper.y, 4.0f, 1e-3f);
         }},
        {300, "1",
         [&] {
             EXPECT_EQ(team1()->goals, 1);
             EXPECT_EQ(team2()->goals, 0);
             EXPECT_TRUE(layer->paused);
             EXPECT_EQ(effectsPlayed(Resources::SOUND_GOAL), 1);
             // The conceding team kicks off.
             EXPECT_EQ(stateOf(team2()), "ConnectedMatchMyTeamPlayingState");
         }},
        {301, "1",
         [&] {
             // The wire names the team that made the own goal, and the point goes to the other
             // one: "1" gives team 2 a goal, and "2" in the next row gives one to team 1.
             EXPECT_EQ(team1()->goals, 0);
             EXPECT_EQ(team2()->goals, 1);
             EXPECT_EQ(effectsPlayed(Resources::SOUND_OWN_GOAL), 1);
         }},
        {301, "2",
         [&] {
             EXPECT_EQ(team1()->goals, 1);
             EXPECT_EQ(team2()->goals, 0);
         }},
        {310, "1;0;2;1",
         [&] {
             // The items are the offender's team and piece, then the victim's: team 1's piece 0
             // hit team 2's piece 1. The fault is charged to team 1, and the piece that was hit
             // becomes the kicker.
             EXPECT_EQ(team1()->faults, 1);
             EXPECT_EQ(team2()->kicker, team2()->getButton(1));
             for (const SoccerTeam* team : {team1(), team2()})
                 for (const FieldPiece* piece : team->pieces) {
                     // For the foul kick every field piece except the kicker is parked at (-500,
                     // -500), out of play.
                     if (!piece->isKicker) {
                         EXPECT_EQ(piece->getPosition(), engine::Vec2(-500.0f, -500.0f));
                     }
                 }
             EXPECT_EQ(effectsPlayed(Resources::SOUND_WHISTLE), 1);
             auto* sleeping =
                 dynamic_cast<ConnectedMatchMyTeamSleepingState*>(team2()->getFSM()->getCurrentState());
             ASSERT_NE(sleeping, nullptr);
             // The local team may not shoot yet: the offending side first places its goalkeeper on
             // the other device. Code 311 in the next row is what wakes the local team.
             EXPECT_EQ(sleeping->reason, ConnectedMatchMyTeamSleepingState::WAITING_FOR_GOALKEEPER);
         }},
        {311, "1", [&] { EXPECT_EQ(stateOf(team2()), "ConnectedMatchMyTeamPlayingState"); }},
        {320, "1",
         [&] {
             // 320 passes the turn: the local team 2 plays, the peer's team 1 waits, and the ball
             // leaves its sleeping state because this device now follows it.
             EXPECT_EQ(stateOf(team2()), "ConnectedMatchMyTeamPlayingState");
             EXPECT_EQ(stateOf(team1()), "ConnectedMatchTeamWaitingState");
             EXPECT_EQ(ballState(), "ConnectedMatchBallStoppedState");
         }},
        {340, "", [&] { EXPECT_EQ(layerState(), "BreakTimeState"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " '" + c.text + "'");
        TearDown();
        SetUp();
        run(c.code, c.text);
        // The counter belongs to the layer and starts at zero with each new match, so this also
        // shows that the text was accepted and not merely without effect.
        EXPECT_EQ(layer->rejectedCommands, 0);
        c.check();
    }
}

TEST_F(PassiveDevice, MalformedCommandsAreRefusedWithoutEffect) {
    const std::pair<int, std::string> cases[] = {
        {200, "1;0;1.000000;0.000000;10.000000"},            // too few items
        {200, "1;5;1.000000;0.000000;10.000000;1.000000;"},  // no piece 5
        {200, "2;0;1.000000;0.000000;10.000000;1.000000;"},  // a piece played here, not the peer's
        {200, "1;0;nan;0.000000;10.000000;1.000000;"},
        {200, "1;0;1.000000;0.000000;inf;1.000000;"},
        {211, "1"},
        {211, "1;-1"},
        {220, "1;nan;4.000000"},
        {220, "1;800.000000;800.000000"},
        {300, ""},
        {310, "1;0;2"},
        {310, "1;0;2;9"},
        {330, "1;2;3;4;5;6;7;8;9;10;11;12;13;"},
        {330, "1;2;3;4;5;6;7;8;9;10;11;12;-inf;4;"},
        {330, "1;2;3;4;5;6;7;8;9;10;11;12;1000.5;4;"},
        {350, ""},
    };
    // Every row breaks one rule: the number of items, the range of a piece, the team that may be
    // moved, or a number that is finite and within reach. Code 330 needs 14 numbers, x and y for
    // seven bodies; the first row for it has 13, the others have 14 with one bad value.
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(std::to_string(code) + " '" + text + "'");
        TearDown();
        SetUp();
        step();
        // All bodies are at rest, so a frame without a command changes nothing here. Any
        // difference from this text after the next frame must come from the refused command.
        const std::string before = fingerprint();
        run(code, text);
        EXPECT_EQ(layer->rejectedCommands, 1);
        EXPECT_EQ(fingerprint(), before);
        EXPECT_EQ(queued(), 0) << "a refused command is taken from the queue";
    }
}

TEST_F(PassiveDevice, AWireNumberOtherThanTwoMeansTeamOne) {
    for (const std::string wire : {"3", "0", "x"}) {
        SCOPED_TRACE("wire '" + wire + "'");
        TearDown();
        SetUp();
        // Read after the rebuild, because the keeper belongs to the new match. Team 2's keeper
        // must keep exactly this value, hence the comparison without a tolerance further down.
        const float keeper2x = keeperAt(team2()).x;
        run(220, wire + ";2.500000;4.000000");
        EXPECT_NEAR(keeperAt(team1()).x, 2.5f, 1e-3f);
        EXPECT_EQ(keeperAt(team2()).x, keeper2x);
    }
}

// Three commands need three frames. The first frame takes 999 and leaves two waiting, the second
// moves the keeper to 2 and the third to 3. An unknown code costs its frame but does not count as
// rejected.
TEST_F(PassiveDevice, OneCommandRunsAFrameInArrivalOrderAndUnknownCodesAreSkipped) {
    const float before = keeperAt(team1()).x;
    deliver(999, "nothing");
    deliver(220, "1;2.000000;4.000000");
    deliver(220, "1;3.000000;4.000000");
    EXPECT_EQ(keeperAt(team1()).x, before) << "nothing runs between frames";
    step();
    EXPECT_EQ(queued(), 2) << "the unknown code took its frame";
    EXPECT_EQ(keeperAt(team1()).x, before);
    step();
    EXPECT_NEAR(keeperAt(team1()).x, 2.0f, 1e-3f);
    step();
    EXPECT_NEAR(keeperAt(team1()).x, 3.0f, 1e-3f);
    EXPECT_EQ(layer->rejectedCommands, 0);
}

// The goal pause lasts 3.5 s. After 3.0 s the keeper command is still queued; 0.6 s later the
// pause is over and the command has run. Running it earlier would move pieces in a halted match.
TEST_F(PassiveDevice, AGoalHaltsTheReceiverAndLaterCommandsWaitForTheResume) {
    run(300, "1");
    ASSERT_TRUE(layer->paused);
    deliver(220, "2;13.000000;4.000000");
    stepSeconds(3.0f);
    EXPECT_EQ(queued(), 1) << "halted: the command waits";
    stepSeconds(0.6f);
    EXPECT_FALSE(layer->paused);
    EXPECT_EQ(queued(), 0);
    EXPECT_NEAR(keeperAt(team2()).x, 13.0f, 1e-3f);
}

TEST_F(PassiveDevice, PositionsSnapEveryBodyAsleepWithItsAngleAndTheErrorIsMeasured) {
    std::vector<ConnectedMatchLayer::SnapMeasurement> seen;
    // The observer is static and this lambda refers to the local `seen`, so it has to be removed
    // before the test returns. That is done ahead of the first ASSERT, which could leave the
    // function early.
    ConnectedMatchLayer::snapObserver = [&](const ConnectedMatchLayer::SnapMeasurement& m) {
        seen.push_back(m);
    };
    FieldPiece* spun = team1()->getButton(1);
    // The message carries positions and no angles, so a turned piece must keep its 0.75 radians
    // through the snap.
    spun->body->SetTransform(spun->body->GetPosition(), 0.75f);
    // One body is still moving when the positions arrive; the snap has to stop it as well as place
    // it.
    team2()->getButton(0)->body->SetLinearVelocity(b2Vec2(3.0f, 0.0f));
    // Every body moves by (0.5, 0) except team 2's piece 2, which moves by (3, 4): 5 m off.
    std::vector<b2Vec2> target;
    std::string text;
    for (SoccerTeam* team : {team1(), team2()})
        for (FieldPiece* piece : team->pieces)
            target.push_back(piece->body->GetPosition() + b2Vec2(0.5f, 0.0f));
    target.push_back(layer->ball->body->GetPosition() + b2Vec2(0.5f, 0.0f));
    // Indices 0 to 2 are team 1's pieces, 3 to 5 team 2's and 6 is the ball, so index 5 is team
    // 2's piece 2. The text and the list of bodies below must follow this same order.
    target[5] = team2()->getButton(2)->body->GetPosition() + b2Vec2(3.0f, 4.0f);
    for (const b2Vec2& p : target)
        text += PeerProtocol::formatFloat(p.x) + ";" + PeerProtocol::formatFloat(p.y) + ";";
    deliver(330, text);
    layer->update(0.0f);  // the frame loop alone, without a physics step after it
    ConnectedMatchLayer::snapObserver = nullptr;

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].bodies, 7);
    // The measurement is the largest distance and not the sum or the mean: six bodies are off by
    // 0.5 m and one by the root of 9 + 16, which is 5.
    EXPECT_NEAR(seen[0].maxErrorMetres, 5.0f, 1e-3f);
    std::vector<BaseEntity*> bodies;
    for (SoccerTeam* team : {team1(), team2()})
        for (FieldPiece* piece : team->pieces) bodies.push_back(piece);
    bodies.push_back(layer->ball);
    for (size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE("body " + std::to_string(i));
        EXPECT_FALSE(bodies[i]->body->IsAwake());
        // The positions went through decimal text, so they are compared with a tolerance. The
        // speed is set to zero and can be compared exactly.
        EXPECT_NEAR(bodies[i]->body->GetPosition().x, target[i].x, 1e-5f);
        EXPECT_NEAR(bodies[i]->body->GetPosition().y, target[i].y, 1e-5f);
        EXPECT_EQ(bodies[i]->body->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
    }
    EXPECT_FLOAT_EQ(spun->body->GetAngle(), 0.75f);
}

TEST_F(PassiveDevice, CommandsPendingAtHalfTimeAreDroppedAndLaterOnesWaitForTheSecondPeriod) {
    deliver(340, "");
    deliver(210, "1");  // still from the first period: dropped when half-time begins
    step();
    ASSERT_EQ(layerState(), "BreakTimeState");
    // Just one frame has run, and a frame takes one command. The queue can only be empty because
    // the start of half-time threw away the 210.
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(stateOf(team1()), "ConnectedMatchTeamWaitingState");
    EXPECT_EQ(stateOf(team2()), "ConnectedMatchTeamWaitingState");
    // The peer's second period began a little earlier: its positions wait for this one.
    std::string positions;
    // Seven pairs, one for each body. All of them name the same point, which is enough to pass the
    // checks on the message; the test only looks at when it is run.
    for (int i = 0; i < 7; ++i) positions += "7.000000;4.000000;";
    deliver(330, positions);
    stepSeconds(5.0f);
    // 5 s is still inside half-time, and the message must be neither run nor dropped. After 10.5 s
    // the second period has begun and the snap has been made once.
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(layer->snapsMeasured, 0);
    stepSeconds(5.5f);
    ASSERT_EQ(layerState(), "SecondPeriodState");
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(layer->snapsMeasured, 1);
    // Roles reverse: this device's team 2 kicks off the second period.
    EXPECT_EQ(stateOf(team2()), "ConnectedMatchMyTeamPlayingState");
    EXPECT_EQ(stateOf(team1()), "ConnectedMatchTeamWaitingState");
    run(350, "1");
    EXPECT_TRUE(layer->matchEnded);
}

/// The server during its first turn: team 1 is played here.
class ActiveDevice : public ConnectedLayer {
  protected:
    // Here the local side has the turn, so this fixture is used for what the layer sends. The
    // calls made while the match started are cleared, so that sent() shows only those of the test.
    void SetUp() override {
        ConnectedLayer::SetUp();
        startMatch(GAME_MODE_BLUETOOTH, true);
        startFirstPeriod();
        stopAllBodies();
        host.calls.clear();
    }
};

TEST_F(ActiveDevice, ALocalMoveSendsItsPositionsOnceInTheFirstRestingFrame) {
    FieldPiece* piece = team1()->getButton(0);
    // Announces the move, as the layer needs this to owe the peer its positions; the impulse after
    // it is what actually sets the piece in motion.
    layer->onLocalMoveStarted();
    piece->body->ApplyLinearImpulse(b2Vec2(5.0f, 0.0f), piece->body->GetWorldCenter(), true);
    int frames = 0;
    // Each round checks that nothing was sent before it steps on. The step that brings the last
    // body to rest is also the one that sends, so the message is found right after the loop. The
    // limit of 300 frames ends the test if the bodies never settle.
    while (!layer->isGameSleeping() && frames < 300) {
        EXPECT_TRUE(sent(330).empty()) << "frame " << frames;
        step();
        ++frames;
    }
    ASSERT_TRUE(layer->isGameSleeping());
    ASSERT_EQ(sent(330).size(), 1u);
    const std::vector<std::string> items = split(sent(330)[0].text, ';');
    ASSERT_EQ(items.size(), 14u);
    // The first pair belongs to team 1's piece 0, the same order that the receiving side expects.
    EXPECT_NEAR(PeerProtocol::readFloat(items[0]), piece->body->GetPosition().x, 1e-5);
    // The game stays at rest for five more frames; a message sent in every resting frame would
    // raise the count.
    step(5);
    EXPECT_EQ(sent(330).size(), 1u);
}

TEST_F(ActiveDevice, NoPositionsWhileAGoalIsPending) {
    layer->onLocalMoveStarted();
    // The bodies are already at rest, so the announced move would send its positions in the next
    // frame. Only the pending goal holds them back, and the second half shows the same for an own
    // goal.
    layer->goalPending = true;
    step(3);
    EXPECT_TRUE(sent(330).empty());
    layer->goalPending = false;
    layer->ownGoalPending = true;
    step(3);
    EXPECT_TRUE(sent(330).empty());
}

TEST_F(ActiveDevice, AFoulIsChargedToThePlayingSideAndToldToThePeer) {
    FieldPiece* offender = team1()->getButton(2);
    FieldPiece* victim = team2()->getButton(1);
    layer->pushCollision({offender, victim});
    // Called directly, so the recorded pair is judged without running a frame or a real collision.
    layer->handleFault();
    const auto fouls = sent(310);
    ASSERT_EQ(fouls.size(), 1u);
    // Team 1, piece 2, then team 2, piece 1: the offender comes first, in the form the receiving
    // device reads for code 310.
    EXPECT_EQ(fouls[0].text, "1;2;2;1");
    EXPECT_EQ(team1()->faults, 1);
    EXPECT_EQ(team2()->kicker, victim);
    // The check is disarmed after a charged foul, so further contacts of the same move are not
    // recorded as new ones.
    EXPECT_FALSE(layer->foulCheckArmed);
    EXPECT_EQ(stateOf(team1()), "ConnectedMatchGKPreparingState");
}

TEST_F(ActiveDevice, AContactWhileNeitherSideMovesHereIsNotCharged) {
    // Team 2 is waiting already. With team 1 waiting too, no side has the move here, and there is
    // nobody this device could charge. The check is armed by hand to rule it out as the reason.
    team1()->getFSM()->ChangeState(std::make_unique<ConnectedMatchTeamWaitingState>(layer->getField()));
    layer->foulCheckArmed = true;
    layer->pushCollision({team1()->getButton(0), team2()->getButton(0)});
    layer->handleFault();
    EXPECT_TRUE(sent(310).empty());
    EXPECT_EQ(team1()->faults + team2()->faults, 0);
    EXPECT_EQ(layer->collisions.size(), 1u) << "the pair stays at the head";
}

// In both kinds of shot the side that conceded kicks off next. A goal by team 1 therefore puts it
// to sleep, and an own goal lets it play on; its own goal count stays at 0 in that case.
TEST_F(ActiveDevice, AGoalOrAnOwnGoalDuringAShotOrAFoulKickHereEndsItForThisTeam) {
    using MakeState = std::function<std::unique_ptr<TeamState>(Field*)>;
    // Factories and not finished states, because the state machine takes ownership of the state it
    // is given and each case needs a new one.
    const MakeState shot = [](Field* f) { return std::make_unique<ConnectedMatchTeamKickState>(f); };
    const MakeState foulKick = [](Field* f) { return std::make_unique<ConnectedMatchFaultKickState>(f); };
    struct Case {
        const char* name;
        MakeState shooting;
        Telegram::MESSAGE_TYPE telegram;
        int goals;         ///< team 1's goals after it
        const char* then;  ///< team 1's state after it
    };
    const std::vector<Case> cases = {
        {"goal from a shot", shot, Telegram::GOAL, 1, "ConnectedMatchMyTeamSleepingState"},
        {"own goal during a shot", shot, Telegram::OWN_GOAL, 0, "ConnectedMatchMyTeamPlayingState"},
        {"goal from a foul kick", foulKick, Telegram::GOAL, 1, "ConnectedMatchMyTeamSleepingState"},
        {"own goal during a foul kick", foulKick, Telegram::OWN_GOAL, 0, "ConnectedMatchMyTeamPlayingState"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one match, so goals, state and moves are set by hand for each. Moves
        // start at 1 so that the reset to 0 can be seen.
        team1()->goals = 0;
        team1()->getFSM()->ChangeState(c.shooting(layer->getField()));
        team1()->moves = 1;
        // The telegram goes straight to the state machine; the result true says that the shooting
        // state handled it.
        EXPECT_TRUE(team1()->getFSM()->HandleMessage(Telegram(0, 0, c.telegram)));
        EXPECT_EQ(team1()->goals, c.goals);
        EXPECT_EQ(team1()->moves, 0);
        ASSERT_EQ(stateOf(team1()), c.then);
        // Only the two goal cases end asleep, and there the reason must be the passed turn and not
        // the wait for a goalkeeper.
        if (auto* sleeping =
                dynamic_cast<ConnectedMatchMyTeamSleepingState*>(team1()->getFSM()->getCurrentState())) {
            EXPECT_EQ(sleeping->reason, ConnectedMatchMyTeamSleepingState::TURN_PASSED);
        }
    }
}

}  // namespace

namespace {

// A class of its own, because the period must be shorter than in the fixtures above, which start
// their match in SetUp.
class PeriodEnd : public ConnectedFixture {};

TEST_F(PeriodEnd, ThePeriodWaitsForTheEndOfAGoalPauseBeforeEndingOnBothDevices) {
    startMatch(GAME_MODE_QUICK_GAME, false, 2);
    startFirstPeriod();
    stopAllBodies();
    deliver(300, "1");  // the peer scores with a second of the period left; this side kicks off next
    step();
    ASSERT_TRUE(layer->paused);
    ASSERT_EQ(stateOf(team2()), "ConnectedMatchMyTeamPlayingState");
    // More than the 2 s period has now passed, yet less than the 3.5 s goal pause, so the time is
    // up while the match is still halted.
    stepSeconds(3.0f);
    // The time is up, but the peer is halted by the same goal: ending now would start this side's
    // half-time 3.5 s before the peer's.
    EXPECT_EQ(layerState(), "FirstPeriodState");
    EXPECT_TRUE(sent(340).empty());
    stepSeconds(1.0f);  // the goal pause is over: the period ends at rest
    EXPECT_EQ(layerState(), "BreakTimeState");
    // This device tells the peer once that the period has ended, and not again in the frames that
    // follow.
    EXPECT_EQ(sent(340).size(), 1u);
}

}  // namespace

namespace {

// Runs on the server side in its first turn, where contacts can be recorded, with the bodies at
// rest and an empty play log, so a hit sound comes from the collision the test makes.
class ConnectedContacts : public ConnectedFixture {
  protected:
    void SetUp() override {
        ConnectedFixture::SetUp();
        startMatch(GAME_MODE_BLUETOOTH, true);
        startFirstPeriod();
        step();  // the kick-off whistle
        stopAllBodies();
        engine::AudioEngine::getInstance()->clearPlayLog();
    }
    /// Team 1's piece 0 is shot into team 1's piece 1 (no foul whatever the rule) until they have met.
    void collideTeamMates() {
        FieldPiece* a = team1()->getButton(0);
        FieldPiece* b = team1()->getButton(1);
        // 1.5 diameters between the centres leaves half a diameter of free space between the
        // edges, so the pieces do not touch at the start and the contact is a new one.
        const float gap = layer->getField()->getDistanceInVexel(layer->getField()->pieceDiameter) * 1.5f;
        a->setPositionInDevice(b->body->GetPosition() - b2Vec2(gap, 0.0f));
        a->body->SetLinearVelocity(b2Vec2(8.0f, 0.0f));
        a->body->SetAwake(true);
        // Ends with the first hit sound, so a single contact is looked at. If the pieces never
        // met, the loop would stop after 20 frames and the sound check would fail.
        for (int i = 0; i < 20 && effectsPlayed(Resources::SOUND_FIELD_PIECE_HIT) == 0; ++i) step();
    }
};

TEST_F(ConnectedContacts, ContactsAreRecordedOnlyWhileTheFoulCheckIsArmedAndAlwaysSound) {
    layer->foulCheckArmed = false;
    collideTeamMates();
    EXPECT_EQ(effectsPlayed(Resources::SOUND_FIELD_PIECE_HIT), 1);
    EXPECT_TRUE(layer->collisions.empty());

    // The second half needs a new match: the first one has moved the pieces, switched the check
    // off and put a sound into the log.
    TearDown();
    SetUp();
    ASSERT_TRUE(layer->foulCheckArmed);
    collideTeamMates();
    EXPECT_EQ(effectsPlayed(Resources::SOUND_FIELD_PIECE_HIT), 1);
    // The pair is recorded although it is no foul. Recording depends on the armed check alone;
    // whether the pair is charged is decided later, and team mates are not.
    EXPECT_FALSE(layer->collisions.empty());
    EXPECT_TRUE(sent(310).empty()) << "team mates: no foul";
}

}  // namespace
