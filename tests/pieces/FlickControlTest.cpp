// The flick control of a team's pieces on a match layer: which touches the team's state lets through,
// the impulse of a released drag, the moves, kicks and HUD it counts, the pull visuals, the kicker's
// choice and ring, the replayed remote flick, the restarts' placements, and the texts for the other
// device in a connected match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/GameApplication.h"
#include "config/GameValues.h"
#include "engine/input/Touch.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/DrawNode.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/Sprite.h"
#include "hud/MatchHudLayer.h"
#include "pieces/BluetoothButtonSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"
#include "pieces/Joystick.h"
#include "pieces/PullLine.h"
#include "rules/FaultKickState.h"
#include "rules/SelectKickPlayerState.h"
#include "rules/TeamKickState.h"
#include "rules/TeamPlayingState.h"
#include "rules/TeamWaitingState.h"
#include "scenes/GameSnapshot.h"
#include "support/HeadlessFixture.h"
#include "support/MatchHarness.h"
#include "support/RecordingHost.h"

using engine::Vec2;

namespace {

class FlickControlTest : public HeadlessFixture {
  protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        layer = BareMatchLayer::create(remoteTeam2);
        ASSERT_NE(layer, nullptr);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        runScene(scene);
        team1 = layer->team1;
        team2 = layer->team2;
    }

    template <typename S>
    void enter(SoccerTeam* team) {
        team->getFSM()->SetInitialState(std::make_unique<S>(layer->getField()));
    }

    Vec2 at(const FieldPiece* piece) const { return piece->getPosition(); }
    float mass(const FieldPiece* piece) const { return piece->body->GetMass(); }
    /// Drags piece from its centre `pull` points away and releases there.
    void flick(const FieldPiece* piece, const Vec2& pull) { drag(at(piece), at(piece) + pull); }

    bool remoteTeam2 = false;
    BareMatchLayer* layer = nullptr;
    SoccerTeam* team1 = nullptr;
    SoccerTeam* team2 = nullptr;
};

TEST_F(FlickControlTest, PlayingTeamFlickCountsAMoveAndShowsTheMovesLeft) {
    enter<TeamPlayingState>(team1);
    enter<TeamWaitingState>(team2);
    FieldPiece* piece = team1->pieces[1];
    layer->collisions.push({piece, team2->pieces[0]});

    flick(piece, Vec2(-100, 0));

    EXPECT_NEAR(piece->force, 25.86f, 0.01f);
    EXPECT_NEAR(piece->body->GetLinearVelocity().x, 15.46f, 0.01f);
    EXPECT_NEAR(mass(piece), 1.673f, 0.001f);
    EXPECT_EQ(team1->moves, 1);
    EXPECT_EQ(piece->touches, 1);
    EXPECT_EQ(team1->touchStatistics(), 1);
    EXPECT_EQ(layer->hud->moves, 2);
    EXPECT_TRUE(layer->collisions.empty());
    EXPECT_EQ(team1->touchedPieceIndex, -1);
    EXPECT_EQ(piece->forceMultiplier, 0.0f);
}

TEST_F(FlickControlTest, ReleaseOnTheDiscCountsNothingButClearsTheContacts) {
    enter<TeamPlayingState>(team1);
    FieldPiece* piece = team1->pieces[0];
    layer->collisions.push({piece, team2->pieces[0]});
    flick(piece, Vec2(8, -6));
    EXPECT_EQ(piece->body->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_EQ(team1->moves, 0);
    EXPECT_EQ(piece->touches, 0);
    EXPECT_EQ(layer->hud->moves, 3);
    EXPECT_TRUE(layer->collisions.empty());
    EXPECT_EQ(team1->touchedPieceIndex, -1);
}

TEST_F(FlickControlTest, KickDoublesTheFlickAndEndsTheKickersMark) {
    enter<TeamKickState>(team1);
    FieldPiece* kicker = team1->pieces[2];
    layer->pickOneKicker(kicker);
    ASSERT_EQ(team1->kicker, kicker);

    // Only the kicker can be flicked during a kick.
    flick(team1->pieces[0], Vec2(-100, 0));
    EXPECT_EQ(team1->pieces[0]->body->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_EQ(team1->moves, 0);

    flick(kicker, Vec2(-100, 0));
    EXPECT_NEAR(kicker->body->GetLinearVelocity().x, 30.92f, 0.01f);
    EXPECT_EQ(team1->kicks, 1);
    EXPECT_EQ(team1->moves, 1);
    EXPECT_FALSE(kicker->isKicker);
    EXPECT_NE(kicker->selectionRing->getActionByTag(FieldPiece::RING_ACTION_TAG), nullptr);
    EXPECT_EQ(layer->hud->moves, GameValues::MAX_MOVES_PER_PENAULTY - 1);
}

TEST_F(FlickControlTest, FoulKickFlicksDoubleWithoutTouchingTheHudMoves) {
    enter<FaultKickState>(team1);
    FieldPiece* kicker = team1->pieces[1];
    layer->pickOneKicker(kicker);
    layer->hud->setMoves(7);
    // The foul-kick spot of the left team, reached through the state's own placement.
    kicker->setPositionInVexel(layer->getField()->getFaultKickPos(Field::LEFT));
    layer->simulate();

    flick(kicker, Vec2(0, 300));  // beyond the longest pull: capped
    EXPECT_NEAR(kicker->force, 55.0f, 1e-4f);
    EXPECT_NEAR(kicker->body->GetLinearVelocity().y, -2 * 55.0f / mass(kicker), 0.01f);
    EXPECT_EQ(team1->moves, 1);
    EXPECT_EQ(team1->kicks, 0);
    EXPECT_EQ(layer->hud->moves, 7);
    EXPECT_FALSE(kicker->isKicker);
}

TEST_F(FlickControlTest, TouchesAreRefusedWhileTheTeamMovesOrAnotherDiscIsHeld) {
    enter<TeamPlayingState>(team1);
    enter<TeamWaitingState>(team2);

    // A disc of the same team still moving: nothing is taken.
    team1->pieces[2]->body->SetLinearVelocity(b2Vec2(0, 5));
    touchDown(at(team1->pieces[0]).x, at(team1->pieces[0]).y);
    step();
    EXPECT_EQ(team1->touchedPieceIndex, -1);
    EXPECT_EQ(team1->pieces[0]->pullCircle->getOpacity(), 0);
    touchUp(at(team1->pieces[0]).x - 100, at(team1->pieces[0]).y);
    step();
    EXPECT_EQ(team1->moves, 0);
    team1->pieces[2]->stopBody();

    // The waiting team's discs are never taken.
    touchDown(at(team2->pieces[1]).x, at(team2->pieces[1]).y);
    step();
    EXPECT_EQ(team2->touchedPieceIndex, -1);
    touchUp(at(team2->pieces[1]).x, at(team2->pieces[1]).y);
    step();

    // While one disc is held, a second finger on another disc of the team is refused.
    touchDown(at(team1->pieces[0]).x, at(team1->pieces[0]).y);
    step();
    ASSERT_EQ(team1->touchedPieceIndex, 0);
    engine::Touch second;
    second.setTouchInfo(1, at(team1->pieces[1]));
    EXPECT_FALSE(team1->pieces[1]->onTouchBegan(&second, nullptr));
    EXPECT_EQ(team1->touchedPieceIndex, 0);
    touchMove(at(team1->pieces[0]).x - 100, at(team1->pieces[0]).y);
    step();
    touchUp(at(team1->pieces[0]).x - 100, at(team1->pieces[0]).y);
    step();
    EXPECT_EQ(team1->moves, 1);
    EXPECT_EQ(team1->touchedPieceIndex, -1);

    // Touches switched off by the layer are refused too.
    layer->simulate(120);
    layer->setPhysicsEnabledAllButtons(false);
    touchDown(at(team1->pieces[2]).x, at(team1->pieces[2]).y);
    step();
    EXPECT_EQ(team1->touchedPieceIndex, -1);
}

TEST_F(FlickControlTest, PullVisualsFollowTheFingerAndGoOnRelease) {
    enter<TeamPlayingState>(team1);
    FieldPiece* piece = team1->pieces[1];
    const Vec2 c = at(piece);
    const float maxPull = layer->getField()->maxPull;

    touchDown(c.x, c.y);
    step();
    EXPECT_EQ(piece->pullCircle->getOpacity(), 255);
    EXPECT_EQ(piece->pullCircle->getScale(), 0.0f);
    EXPECT_GT(piece->lineNode->getTriangleCount(), 0u);

    // Down and to the left, 100 points: the arrow points up and to the right, the circle is 200 wide.
    const Vec2 finger = c + Vec2(-60, -80);
    touchMove(finger.x, finger.y);
    step();
    EXPECT_NEAR(piece->pullCircle->getBoundingBox().size.width, 200.0f, 0.01f);
    EXPECT_NEAR(piece->pullArrow->getContentSize().width * piece->pullArrow->getScale(), 100.0f, 0.01f);
    EXPECT_EQ(piece->pullArrow->getAnchorPoint(), Vec2(1.0f, 0.5f));
    const float angle = std::atan2(-80.0f, -60.0f) * 57.29578f;
    EXPECT_NEAR(piece->pullArrow->getRotation(), -angle, 0.01f);
    const size_t dashes = piece->lineNode->getTriangleCount();

    // At the longest pull the line has more dashes; beyond it the circle, the arrow and the line keep
    // their size, however far the finger goes (a touch far outside the window draws no more).
    touchMove(c.x + maxPull, c.y);
    step();
    const size_t longest = piece->lineNode->getTriangleCount();
    EXPECT_GT(longest, dashes);
    for (float far : {2 * maxPull, 1e7f, 1e29f}) {
        touchMove(c.x + far, c.y);
        step();
        EXPECT_NEAR(piece->pullCircle->getBoundingBox().size.width, 2 * maxPull, 0.01f) << far;
        EXPECT_EQ(piece->lineNode->getTriangleCount(), longest) << far;
    }
    touchMove(c.x + 2 * maxPull, c.y);
    step();

    touchUp(c.x + 2 * maxPull, c.y);
    step();
    EXPECT_EQ(piece->lineNode->getTriangleCount(), 0u);
    EXPECT_EQ(piece->pullCircle->getOpacity(), 0);
    EXPECT_EQ(piece->pullArrow->getOpacity(), 0);
}

TEST_F(FlickControlTest, CancelledTouchGivesNoFlickAndFreesTheTeam) {
    enter<TeamPlayingState>(team1);
    FieldPiece* piece = team1->pieces[0];
    const Vec2 c = at(piece);
    touchDown(c.x, c.y);
    step();
    touchMove(c.x - 120, c.y);
    step();
    piece->cancelTouch();  // the match halts behind a host dialog
    EXPECT_EQ(piece->lineNode->getTriangleCount(), 0u);
    touchMove(c.x - 140, c.y);
    step();
    EXPECT_EQ(piece->lineNode->getTriangleCount(), 0u);  // the cancelled drag draws nothing more
    touchUp(c.x - 140, c.y);
    step();
    EXPECT_EQ(piece->body->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_EQ(team1->moves, 0);
    EXPECT_FALSE(piece->touchCancelled);
    EXPECT_EQ(team1->touchedPieceIndex, -1);

    touchDown(c.x, c.y);
    step();
    touchCancel();  // the system takes the touch
    step();
    EXPECT_EQ(team1->touchedPieceIndex, -1);
    EXPECT_EQ(piece->pullArrow->getOpacity(), 0);
    flick(team1->pieces[2], Vec2(-50, 0));
    EXPECT_EQ(team1->moves, 1);
}

TEST_F(FlickControlTest, ChoosingTheKickerMarksTheDiscAndItsRing) {
    enter<SelectKickPlayerState>(team1);
    FieldPiece* chosen = team1->pieces[1];
    layer->simulate();
    for (FieldPiece* piece : team1->pieces) EXPECT_EQ(piece->selectionRing->getOpacity(), 125);

    // Lifted off the disc: the choice stands, no pull visuals, no flick, but one move is counted.
    touchDown(at(chosen).x, at(chosen).y);
    step();
    EXPECT_TRUE(chosen->isKicker);
    EXPECT_EQ(team1->kicker, chosen);
    EXPECT_EQ(chosen->pullCircle->getOpacity(), 0);
    touchUp(at(chosen).x + 100, at(chosen).y);
    step();
    EXPECT_EQ(team1->moves, 1);
    EXPECT_EQ(chosen->body->GetLinearVelocity(), b2Vec2(0, 0));

    layer->simulate();
    EXPECT_EQ(chosen->selectionRing->getOpacity(), 255);
    EXPECT_EQ(chosen->selectionRing->getActionByTag(FieldPiece::RING_ACTION_TAG), nullptr);
    EXPECT_EQ(team1->pieces[0]->selectionRing->getOpacity(), 125);
    EXPECT_NE(team1->pieces[0]->selectionRing->getActionByTag(FieldPiece::RING_ACTION_TAG), nullptr);

    // Once the choice is over the other rings are hidden; the kicker's stays until its kick ends.
    team1->getFSM()->ChangeState(std::make_unique<TeamWaitingState>(layer->getField()));
    layer->simulate();
    EXPECT_EQ(team1->pieces[0]->selectionRing->getOpacity(), 0);
    EXPECT_EQ(chosen->selectionRing->getOpacity(), 255);
}

TEST_F(FlickControlTest, GoalKickPlacementsOfTheTeamAndTheBall) {
    const Field* f = layer->getField();
    const engine::Rect& leftBox = f->outerAreaRect[Field::LEFT];
    const engine::Rect& rightBox = f->outerAreaRect[Field::RIGHT];

    // Neither side waits: the ball stays.
    const Vec2 ballAt = layer->ball->getPosition();
    layer->ball->setGoalKickPosition();
    EXPECT_EQ(layer->ball->getPosition(), ballAt);

    enter<TeamWaitingState>(team1);
    layer->ball->setGoalKickPosition();
    EXPECT_EQ(layer->ball->getPosition(), Vec2(leftBox.getMaxX(), leftBox.getMaxY()));
    enter<TeamPlayingState>(team1);
    enter<TeamWaitingState>(team2);
    layer->ball->setGoalKickPosition();
    EXPECT_EQ(layer->ball->getPosition(), Vec2(rightBox.getMinX(), rightBox.getMinY()));

    // Pieces 0 and 2 at the same distance from the ball: the lower index takes the kick.
    const Vec2 b = layer->ball->getPosition();
    team2->pieces[0]->setPositionInVexel(b + Vec2(-150, 40));
    team2->pieces[1]->setPositionInVexel(b + Vec2(-300, 300));
    team2->pieces[2]->setPositionInVexel(b + Vec2(-150, -40));
    team2->setGoalKickPosition(false);
    const float w = team2->pieces[0]->getBoundingBox().size.width;
    EXPECT_NEAR(team2->pieces[0]->getPositionX(), rightBox.getMinX() + w, 0.01f);
    EXPECT_NEAR(team2->pieces[0]->getPositionY(), rightBox.getMinY(), 0.01f);
    EXPECT_EQ(team2->pieces[2]->getPosition(), b + Vec2(-150, -40));
    EXPECT_NEAR(f->getPosInDevice(team2->pieces[0]->body->GetPosition()).x, rightBox.getMinX() + w, 0.01f);

    // On the left the piece goes one piece width on the goal side of the box's upper corner; of the
    // formation the middle piece is the nearest to the ball.
    team1->setGoalKickPosition(true);
    const float w1 = team1->pieces[1]->getBoundingBox().size.width;
    EXPECT_NEAR(team1->pieces[1]->getPositionX(), leftBox.getMaxX() - w1, 0.01f);
    EXPECT_NEAR(team1->pieces[1]->getPositionY(), leftBox.getMaxY(), 0.01f);
    EXPECT_NEAR(team1->pieces[0]->getPositionX(), 384.80f, 0.01f);
}

TEST_F(FlickControlTest, FoulKickerGoesToItsSpotStopped) {
    FieldPiece* kicker = team2->pieces[0];
    team2->kicker = kicker;
    kicker->body->SetLinearVelocity(b2Vec2(4, 4));
    team2->placeKickerForFault();
    EXPECT_EQ(kicker->getPosition(), layer->getField()->getFaultKickPos(Field::RIGHT));
    EXPECT_FALSE(kicker->body->IsAwake());
    EXPECT_EQ(kicker->body->GetLinearVelocity(), b2Vec2(0, 0));
}

TEST_F(FlickControlTest, GoalScoreShowsOnTheSideDefendedInThePeriod) {
    team2->goalScore(true);
    EXPECT_EQ(team2->goals, 1);
    EXPECT_EQ(layer->hud->rightScore, 1);
    team1->goalScore(false);
    team1->goalScore(false);
    EXPECT_EQ(layer->hud->rightScore, 2);
    EXPECT_EQ(layer->hud->leftScore, 0);
}

// Dimming a team reaches its pieces and goalkeeper whichever way it is asked: by number or through the
// node interface (a Node pointer, as an action holds it).
TEST_F(FlickControlTest, ATeamDimmedThroughTheNodeInterfaceDimsItsPieces) {
    struct Case {
        const char* how;
        void (*dim)(SoccerTeam*, int);
    };
    const Case cases[] = {
        {"setOpacity(int)", [](SoccerTeam* team, int value) { team->setOpacity(value); }},
        {"engine::Node::setOpacity",
         [](SoccerTeam* team, int value) {
             static_cast<engine::Node*>(team)->setOpacity(static_cast<uint8_t>(value));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.dim(team1, 150);
        for (const FieldPiece* piece : team1->pieces) EXPECT_EQ(piece->getOpacity(), 150);
        EXPECT_EQ(team1->goalKeeper->getOpacity(), 150);
        EXPECT_EQ(team2->pieces[0]->getOpacity(), 255) << "the other team stays as it was";
        c.dim(team1, 255);
        for (const FieldPiece* piece : team1->pieces) EXPECT_EQ(piece->getOpacity(), 255);
    }
}

TEST_F(FlickControlTest, SnapshotReportsTeamsAndBall) {
    enter<TeamPlayingState>(team1);
    team1->kicker = team1->pieces[2];
    const TeamSnapshot team = snapshotOf(*team1);
    EXPECT_EQ(team.state, "TeamPlayingState");
    EXPECT_EQ(team.player, 1);
    EXPECT_EQ(team.kicker, 2);
    ASSERT_EQ(team.pieces.size(), 3u);
    EXPECT_NEAR(team.pieces[0].x, 384.80f, 0.01f);
    EXPECT_NEAR(team.pieces[0].y, 137.09f, 0.01f);
    ASSERT_TRUE(team.goalKeeper.has_value());
    EXPECT_EQ(team.goalKeeper->joystickVisible, false);
    const BallSnapshot ball = snapshotOf(*layer->ball);
    EXPECT_NEAR(ball.x, layer->getField()->getBallStartingPos().x, 0.01f);
    EXPECT_EQ(ball.awake, layer->ball->body->IsAwake());
}

TEST_F(FlickControlTest, BallAndGoalkeepersStandOnTheirShadowsAndTakeThemAlong) {
    struct Case {
        const char* name;
        BaseEntity* entity;
        engine::Sprite* shadow;
    };
    for (const Case& c : {Case{"ball", layer->ball, layer->ball->shadow},
                          Case{"goalkeeper 1", team1->goalKeeper, team1->goalKeeper->shadow},
                          Case{"goalkeeper 2", team2->goalKeeper, team2->goalKeeper->shadow}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.shadow, nullptr);
        EXPECT_EQ(c.shadow->getParent(), layer);
        EXPECT_EQ(c.entity->getParent(), layer);
        EXPECT_EQ(c.shadow->getLocalZOrder(), 1);
        EXPECT_EQ(c.entity->getLocalZOrder(), 2) << "drawn over its shadow";
        EXPECT_EQ(c.shadow->getScaleX(), c.entity->getScaleX());
        EXPECT_EQ(c.shadow->getScaleY(), c.entity->getScaleY());
        EXPECT_EQ(c.shadow->getPosition(), c.entity->getPosition());
        c.entity->setPositionInVexel(Vec2(500, 300));
        EXPECT_EQ(c.shadow->getPosition(), Vec2(500, 300));
    }
}

TEST_F(FlickControlTest, GoalkeeperSteeredByTouchesOnItsJoystick) {
    GoalKeeper* keeper = team2->goalKeeper;
    Joystick* joystick = keeper->getJoystick();
    ASSERT_EQ(joystick->getParent(), layer);
    joystick->setIsPlayerOne(true);
    joystick->setVisible(true);
    const Vec2 start = keeper->getPosition();
    const Vec2 c = joystick->centre;
    touchDown(c.x, c.y);
    step();
    touchMove(c.x, c.y + joystick->backgroundRadius);
    step();
    layer->simulate(3);
    EXPECT_NEAR(keeper->getPositionY(), std::min(start.y + 30.0f, keeper->movingArea.getMaxY()), 0.01f);
    touchUp(c.x, c.y + joystick->backgroundRadius);
    step();
    const float stopped = keeper->getPositionY();
    layer->simulate(3);
    EXPECT_EQ(keeper->getPositionY(), stopped);
}

// Both teams in formation on the drawn pitch, a piece of the left team pulled back: the PNG lands in the
// test's working directory (the build tree) for a person to look at.
class PiecesPicture : public HeadlessFixture {};

TEST_F(PiecesPicture, BothTeamsAndAPieceMidPull) {
    BareMatchLayer* layer = BareMatchLayer::create(false, true);
    ASSERT_NE(layer, nullptr);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    runScene(scene);
    layer->team1->getFSM()->SetInitialState(std::make_unique<TeamPlayingState>(layer->getField()));
    layer->team2->getFSM()->SetInitialState(std::make_unique<TeamWaitingState>(layer->getField()));
    step();
    FieldPiece* piece = layer->team1->pieces[1];
    const Vec2 c = piece->getPosition();
    const Vec2 finger = c + Vec2(-150, -60);
    const engine::Color4B before = pixel(int(c.x + 80), int(c.y + 32));
    touchDown(c.x, c.y);
    step();
    touchMove(finger.x, finger.y);
    step();
    ASSERT_EQ(layer->team1->touchedPieceIndex, 1);
    EXPECT_EQ(piece->pullCircle->getOpacity(), 255);
    // The arrow points away from the finger, up and to the right of the disc.
    EXPECT_FALSE(colorNear(pixel(int(c.x + 80), int(c.y + 32)), before, 10));
    EXPECT_TRUE(std::filesystem::exists(screenshot("pieces_mid_pull.png")));
}

class RemoteFlickTest : public FlickControlTest {
  protected:
    RemoteFlickTest() { remoteTeam2 = true; }
};

// A received flick text "2;2;-0.6;0.8;30;2" replays impulse (36, -48) on the remote piece.
TEST_F(RemoteFlickTest, ReceivedFlickIsReplayedExactly) {
    auto* piece = dynamic_cast<BluetoothButtonSprite*>(team2->getButton(2));
    ASSERT_NE(piece, nullptr);
    piece->applyImpulseButton(b2Vec2(-0.6f, 0.8f), 30.0f, 2.0f);
    const b2Vec2 v = piece->body->GetLinearVelocity();
    EXPECT_NEAR(v.x * mass(piece), 36.0f, 1e-3f);
    EXPECT_NEAR(v.y * mass(piece), -48.0f, 1e-3f);
    EXPECT_EQ(piece->touches, 1);
    EXPECT_EQ(team2->moves, 1);

    // Malformed numbers from the other device change nothing.
    piece->stopBody();
    piece->applyImpulseButton(b2Vec2(std::nanf(""), 0.8f), 30.0f, 2.0f);
    piece->applyImpulseButton(b2Vec2(-0.6f, 0.8f), INFINITY, 2.0f);
    EXPECT_EQ(piece->body->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_EQ(piece->touches, 1);
    EXPECT_EQ(team2->moves, 1);
}

class ConnectedFlickTest : public FlickControlTest {
  protected:
    void SetUp() override {
        FlickControlTest::SetUp();
        app = std::make_unique<GameApplication>();
        app->gameProperties = std::make_unique<ConnectedMatchProperties>();
        app->gameProperties->gameMode = GAME_MODE_BLUETOOTH;
        layer->application = app.get();
    }
    void TearDown() override {
        layer->application = nullptr;
        FlickControlTest::TearDown();
        app.reset();
    }
    RecordingHost host;
    std::unique_ptr<GameApplication> app;
};

TEST_F(ConnectedFlickTest, ChosenKickerAndFlickAreSentToTheOtherDevice) {
    enter<SelectKickPlayerState>(team1);
    tap(at(team1->pieces[2]).x, at(team1->pieces[2]).y);
    ASSERT_GE(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].name, "sendMessage");
    EXPECT_EQ(host.calls[0].code, 211);
    EXPECT_EQ(host.calls[0].text, "1;2");

    team1->getFSM()->ChangeState(std::make_unique<TeamPlayingState>(layer->getField()));
    layer->moveStarted = false;
    flick(team1->pieces[0], Vec2(-100, 0));
    EXPECT_TRUE(layer->moveStarted);  // the local move is announced to the layer

    // The text of a flick just made, as the connected playing and kick states send it.
    host.calls.clear();
    engine::Touch release;
    release.setTouchInfo(0, at(team1->pieces[1]) - Vec2(100, 0));
    team1->pieces[1]->helpTouchEnded(&release, GameValues::KICK_FORCE_MULTIPLIER);
    team1->pieces[1]->sendImpulse();
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].code, 200);
    EXPECT_EQ(host.calls[0].text.substr(0, 20), "1;1;-1.000000;0.0000");
    EXPECT_NE(host.calls[0].text.find(";25.86"), std::string::npos) << host.calls[0].text;
    EXPECT_EQ(host.calls[0].text.substr(host.calls[0].text.size() - 10), ";2.000000;");
}

}  // namespace
