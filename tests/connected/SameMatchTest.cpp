// The two devices of a connected match keep the same match: a shot counts in the statistics when it is
// taken, on either side; after a foul, a goal kick, a foul kick or a turn end both lay the same positions
// before they simulate on; and a correction the peer's positions still bring is shown gliding.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ConnectedFixture.h"
#include "config/GameValues.h"
#include "connected/ConnectedMatchBallMovingState.h"
#include "connected/ConnectedTeamStates.h"
#include "field/Field.h"
#include "framework/MessageDispatcher.h"
#include "host/PeerProtocol.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/SoccerTeam.h"

namespace {

class SameMatch : public ConnectedFixture {
  protected:
    /// Starts this side's match: the server (team 1 plays here) or the joiner (team 1 is the peer's).
    void startAs(bool isServer) {
        startMatch(GAME_MODE_QUICK_GAME, isServer);
        startFirstPeriod();
        step();
        stopAllBodies();
        host.calls.clear();
    }
    /// Restarts the fixture as the other device.
    void restartAs(bool isServer) {
        TearDown();
        SetUp();
        startAs(isServer);
    }
    /// The seven bodies in the order of a 330.
    std::vector<BaseEntity*> bodies() const {
        std::vector<BaseEntity*> out;
        for (SoccerTeam* team : {team1(), team2()})
            for (FieldPiece* piece : team->pieces) out.push_back(piece);
        out.push_back(layer->ball);
        return out;
    }
    std::vector<b2Vec2> positions() const {
        std::vector<b2Vec2> out;
        for (BaseEntity* body : bodies()) out.push_back(body->body->GetPosition());
        return out;
    }
    bool allAsleep() const {
        for (BaseEntity* body : bodies())
            if (body->body->IsAwake()) return false;
        return true;
    }
    /// Puts a body somewhere else, as a simulation that ran a little differently would have left it.
    static void nudge(BaseEntity* body, b2Vec2 by, b2Vec2 velocity = b2Vec2(0.0f, 0.0f)) {
        body->setPositionInDevice(body->body->GetPosition() + by);
        body->body->SetLinearVelocity(velocity);
    }
    void expectSamePositions(const std::vector<b2Vec2>& a, const std::vector<b2Vec2>& b) const {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE("body " + std::to_string(i));
            EXPECT_NEAR(a[i].x, b[i].x, 1e-4f);
            EXPECT_NEAR(a[i].y, b[i].y, 1e-4f);
        }
    }
    std::string positionsText(const std::vector<b2Vec2>& p) const {
        std::string text;
        for (const b2Vec2& v : p)
            text += PeerProtocol::formatFloat(v.x) + ";" + PeerProtocol::formatFloat(v.y) + ";";
        return text;
    }
};

TEST_F(SameMatch, BothDevicesLayTheSamePositionsWhateverTheirSimulationsLeft) {
    struct Case {
        const char* name;
        std::function<void()> active;   // on the server, whose team 1 acts
        std::function<void()> passive;  // on the joiner, which only hears the server
    };
    const Case cases[] = {
        {"foul",
         [&] {
             // Charged at the contact, with the fouled piece and the ball still rolling.
             nudge(team2()->getButton(1), b2Vec2(0.4f, 0.2f), b2Vec2(2.0f, 1.0f));
             nudge(layer->ball, b2Vec2(1.0f, 0.5f), b2Vec2(-1.0f, 0.0f));
             layer->pushCollision({team1()->getButton(2), team2()->getButton(1)});
             layer->handleFault();
         },
         [&] {
             // Charged when the 310 arrives, some frames later in this device's simulation.
             nudge(team2()->getButton(1), b2Vec2(1.5f, -0.3f), b2Vec2(0.5f, 0.0f));
             nudge(layer->ball, b2Vec2(2.0f, -1.0f));
             deliver(310, "1;2;2;1");
             step();
         }},
        {"goal kick",
         [&] {
             // The move ended in a goal mouth during an ordinary turn: the goal kick is laid at rest.
             layer->ball->getFSM()->ChangeState(
                 std::make_unique<ConnectedMatchBallMovingState>(layer->getField()));
             nudge(layer->ball, b2Vec2(-5.0f, 0.0f));
             nudge(team1()->getButton(0), b2Vec2(1.0f, 1.0f));
             layer->messageDispatcher->BroadCastMessage(Telegram::GOAL_KICK);
         },
         [&] {
             // The peer's flick, then its 320 before that move's positions.
             deliver(200, "1;0;-1.000000;0.000000;20.000000;1.000000;");
             step(10);
             nudge(layer->ball, b2Vec2(-4.0f, 0.3f), b2Vec2(-1.0f, 0.0f));
             deliver(320, "1");
             step();
         }},
        {"turn end with a piece in a goal box",
         [&] {
             const engine::Rect box =
                 layer->getField()->getFieldAreaRect(Field::GOAL_OUTER_AREA, Field::RIGHT);
             team1()->getButton(1)->setPositionInVexel(engine::Vec2(box.getMidX(), box.getMidY()));
             team1()->moves = GameValues::MAX_MOVES_PER_TURN;
             layer->moveStarted = false;
             step();
             ASSERT_EQ(sent(320).size(), 1u);
         },
         [&] {
             const engine::Rect box =
                 layer->getField()->getFieldAreaRect(Field::GOAL_OUTER_AREA, Field::RIGHT);
             team1()->getButton(1)->setPositionInVexel(engine::Vec2(box.getMidX(), box.getMidY()));
             deliver(320, "1");
             step();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartAs(true);
        c.active();
        const std::vector<b2Vec2> active = positions();
        EXPECT_TRUE(allAsleep());
        restartAs(false);
        c.passive();
        EXPECT_EQ(layer->rejectedCommands, 0);
        expectSamePositions(positions(), active);
        EXPECT_TRUE(allAsleep());
    }
}

TEST_F(SameMatch, AFoulKickEndLaysTheFormationsAndTheBallOnTheCentreSpot) {
    startAs(false);
    deliver(220, "1;1.000000;4.000000");
    deliver(310, "2;1;1;0");  // this side fouled; the peer's piece 0 kicks
    step(2);
    deliver(200, "1;0;-1.000000;0.200000;30.000000;2.000000;");
    step(20);
    ASSERT_GT((layer->ball->body->GetPosition() -
               layer->getField()->getPosInVexel(layer->getField()->getBallStartingPos()))
                  .Length(),
              0.1f)
        << "the foul kick moved nothing";
    deliver(311, "1");
    step();
    const std::vector<b2Vec2> laid = positions();
    team1()->resetFormation(true);
    team2()->resetFormation(true);
    layer->ball->resetPosition();
    expectSamePositions(positions(), laid);
    EXPECT_EQ(stateOf(team2()), "ConnectedMatchMyTeamPlayingState");
}

TEST_F(SameMatch, AShotCountsWhenItIsTakenNotWhenItIsAnnounced) {
    const std::string shot = "1;0;-1.000000;0.000000;30.000000;2.000000;";
    const std::string flick = "1;0;-1.000000;0.000000;30.000000;1.000000;";
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> commands;
        int kicks;
    };
    const Case cases[] = {
        {"announced, kicker chosen, shot", {{210, "1"}, {211, "1;0"}, {200, shot}}, 1},
        {"announced only", {{210, "1"}}, 0},
        {"kicker chosen, shot time used up, then a flick",
         {{210, "1"}, {211, "1;0"}, {320, "1"}, {200, flick}},
         0},
        {"an ordinary flick", {{200, flick}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartAs(false);
        for (const auto& [code, text] : c.commands) {
            deliver(code, text);
            step();
        }
        EXPECT_EQ(layer->rejectedCommands, 0);
        EXPECT_EQ(team1()->kicks, c.kicks);
        EXPECT_EQ(team2()->kicks, 0);
    }
}

TEST_F(SameMatch, ACorrectionOverFiveCentimetresGlidesWhileTheBodyIsAlreadyThere) {
    startAs(false);
    std::vector<ConnectedMatchLayer::SnapMeasurement> seen;
    ConnectedMatchLayer::snapObserver = [&](const ConnectedMatchLayer::SnapMeasurement& m) {
        seen.push_back(m);
    };
    std::vector<b2Vec2> target = positions();
    target[6] += b2Vec2(1.0f, 0.0f);   // the ball: a metre off
    target[0] += b2Vec2(0.03f, 0.0f);  // team 1's piece 0: three centimetres, no glide
    deliver(330, positionsText(target));
    step();
    ConnectedMatchLayer::snapObserver = nullptr;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].glides, 1);
    EXPECT_NEAR(seen[0].errorMetres[6], 1.0f, 1e-4f);
    EXPECT_NEAR(seen[0].errorMetres[0], 0.03f, 1e-4f);

    // The body and its node took the new place at once; only the picture is drawn behind.
    BallSprite* ball = layer->ball;
    EXPECT_NEAR(ball->body->GetPosition().x, target[6].x, 1e-5f);
    EXPECT_EQ(ball->getPosition(), layer->getField()->getPosInDevice(ball->body->GetPosition()));
    EXPECT_EQ(team1()->getButton(0)->getDrawOffset(), engine::Vec2());
    float behind = -ball->getDrawOffset().x;
    const float metre = (layer->getField()->getPosInDevice(b2Vec2(1.0f, 0.0f)) -
                         layer->getField()->getPosInDevice(b2Vec2(0.0f, 0.0f)))
                            .x;
    EXPECT_GT(behind, 0.5f * metre);
    EXPECT_LE(behind, metre + 1e-3f);
    int frames = 1;
    while (ball->getDrawOffset() != engine::Vec2() && frames < 30) {
        step();
        ++frames;
        EXPECT_LT(-ball->getDrawOffset().x, behind) << "frame " << frames;
        behind = -ball->getDrawOffset().x;
    }
    EXPECT_EQ(ball->getDrawOffset(), engine::Vec2());
    // About 0.2 s at 30 frames a second.
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 8);
    EXPECT_EQ(layer->glidesStarted, 1);
}

TEST_F(SameMatch, AClearanceLaidAtTheEndOfATurnIsShotBeforeTheTurnPasses) {
    startAs(true);
    // The last move of the turn rests inside this side's own goalkeeper area: the clearance is laid.
    const engine::Rect area = layer->getField()->getFieldAreaRect(Field::GOAL_INNER_AREA, Field::LEFT);
    layer->ball->setPositionInVexel(engine::Vec2(area.getMidX(), area.getMidY()));
    team1()->moves = GameValues::MAX_MOVES_PER_TURN;
    layer->ball->getFSM()->ChangeState(std::make_unique<ConnectedMatchBallMovingState>(layer->getField()));
    step();
    ASSERT_TRUE(layer->clearancePending());
    const b2Vec2 laid = layer->ball->body->GetPosition();
    int frames = 0;
    while (sent(320).empty() && frames < 300) {
        step();
        ++frames;
    }
    ASSERT_EQ(sent(320).size(), 1u) << "the turn never passed";
    EXPECT_GT((layer->ball->body->GetPosition() - laid).Length(), 0.1f)
        << "the turn passed before the clearance";
    // The positions that went last are those after the clearance came to rest.
    const std::vector<std::string> items = [&] {
        std::vector<std::string> out;
        std::string text = sent(330).back().text, item;
        for (char c : text) {
            if (c == ';') {
                out.push_back(item);
                item.clear();
            } else {
                item += c;
            }
        }
        return out;
    }();
    ASSERT_EQ(items.size(), 14u);
    EXPECT_NEAR(PeerProtocol::readFloat(items[12]), layer->ball->body->GetPosition().x, 1e-4);
    EXPECT_EQ(stateOf(team1()), "ConnectedMatchMyTeamSleepingState");
}

TEST_F(SameMatch, NoPositionsLeaveDuringHalfTime) {
    startAs(false);
    deliver(340, "");
    step();
    ASSERT_EQ(layerState(), "BreakTimeState");
    host.calls.clear();
    // Something woke while the formations were laid for half-time, as if a move were to be reported.
    layer->moveStarted = true;
    step(30);
    EXPECT_TRUE(sent(330).empty()) << "positions of the first period would be obeyed in the peer's second";
}

TEST_F(SameMatch, ThePeersClearanceIsLaidAndShotTheSameWayHere) {
    const engine::Rect area = [&] {
        startAs(true);
        return layer->getField()->getFieldAreaRect(Field::GOAL_INNER_AREA, Field::LEFT);
    }();
    // The server: the last move of its turn rests in its own goalkeeper area; the clearance is laid, its
    // positions go, it is shot and its rest goes too.
    layer->ball->setPositionInVexel(engine::Vec2(area.getMidX(), area.getMidY()));
    team1()->moves = GameValues::MAX_MOVES_PER_TURN;
    layer->ball->getFSM()->ChangeState(std::make_unique<ConnectedMatchBallMovingState>(layer->getField()));
    for (int frame = 0; frame < 300 && sent(320).empty(); ++frame) step();
    const std::vector<RecordingHost::Call> positionsSent = sent(330);
    ASSERT_EQ(positionsSent.size(), 2u);
    const std::vector<b2Vec2> cleared = positions();

    // The joiner: its ball came to rest a little elsewhere in the same area.
    restartAs(false);
    layer->ball->setPositionInVexel(engine::Vec2(area.getMidX() + 3.0f, area.getMidY() - 2.0f));
    std::vector<ConnectedMatchLayer::SnapMeasurement> seen;
    ConnectedMatchLayer::snapObserver = [&](const ConnectedMatchLayer::SnapMeasurement& m) {
        seen.push_back(m);
    };
    deliver(330, positionsSent[0].text);
    step();
    for (int frame = 0; frame < 300 && !(frame > 20 && layer->isGameSleeping()); ++frame) step();
    deliver(330, positionsSent[1].text);
    step();
    ConnectedMatchLayer::snapObserver = nullptr;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_LT(seen[0].maxErrorMetres, 0.01f) << "the clearance was not laid here";
    EXPECT_LT(seen[1].maxErrorMetres, 0.01f) << "the clearance was not shot the same way here";
    expectSamePositions(positions(), cleared);
    EXPECT_EQ(ballState(), "ConnectedMatchBallSleepingState") << "the replayed clearance judged nothing";
}

}  // namespace
