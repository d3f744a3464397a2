// Pieces on their own: wire numbers and sides, the turn timer on the manual clock, the formation, the
// flick of a training piece under injected touches, stopping slow bodies, the goalkeeper's joystick
// drive and the joystick's deflection. Bodies live in a world of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "PieceBodies.h"
#include "config/GameValues.h"
#include "config/Resources.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Ref.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "pieces/BallSprite.h"
#include "pieces/BluetoothButtonSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/GoalKeeper.h"
#include "pieces/Joystick.h"
#include "pieces/SoccerTeam.h"
#include "support/HeadlessFixture.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

// Wraps a new team in a RefPtr. The reference that comes with new is given up only after held has
// taken its own, so the count does not touch zero in between and the caller's pointer ends up as
// the owner.
RefPtr<SoccerTeam> makeTeam(SoccerTeam::PLAYERS player, Field* field, bool remote = false) {
    auto* team = new SoccerTeam(player, 1, 2, remote, field);
    RefPtr<SoccerTeam> held(team);
    team->release();
    return held;
}

// Gives each test one pitch, one gravity-free Box2D world and a list of references that keeps
// nodes alive. Entities hold raw pointers into the first two, which is why the order of teardown
// matters.
class PiecesTest : public HeadlessFixture {
  protected:
    void TearDown() override {
        // Nodes go before the director that dispatches their touches.
        held.clear();
        // Destroying the world frees its bodies, so the body pointer of an entity made in it is
        // dead from here on. No entity may be updated after this.
        world.reset();
        HeadlessFixture::TearDown();
    }

    // Takes a reference for the fixture, so that a node from a factory outlives the autorelease
    // drain at the end of a frame. It returns the same pointer, so it can be wrapped directly
    // around the factory call.
    template <typename T>
    T* keep(T* node) {
        held.emplace_back(node);
        return node;
    }

    /// A running scene holding `node`, one frame stepped.
    engine::Scene* runWith(engine::Node* node) {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(node);
        runScene(scene);
        return scene;
    }

    // Builds a piece that gets no team here. The position is set before the body is made because
    // createBody copies the sprite's position into the body definition. The argument is in points,
    // like getPosition, whatever the setter's name suggests.
    FieldPiece* trainingPiece(const Vec2& at) {
        FieldPiece* piece = keep(FieldPiece::spriteWithImage(Resources::getFieldPieceUniform(1), 1, &field));
        piece->setPositionInVexel(at);
        givePieceBody(*world, *piece);
        return piece;
    }

    // Declared ahead of the world and the node list, so it is destroyed after them. Entities keep
    // its address and read their sizes and unit conversions from it.
    Field field = makeField();
    std::unique_ptr<b2World> world = makeWorld();
    std::vector<RefPtr<engine::Node>> held;
};

// Only 2 is read as player two. Numbers such as 0, 3 and -1 fall back to player one, and an enum
// value outside the pair is sent as 1, so a bad number gives a valid player and not an error.
TEST(SoccerTeamNumbers, WireNumbersAndSides) {
    EXPECT_EQ(SoccerTeam::playerToInt(SoccerTeam::PLAYER_ONE), 1);
    EXPECT_EQ(SoccerTeam::playerToInt(SoccerTeam::PLAYER_TWO), 2);
    EXPECT_EQ(SoccerTeam::playerToInt(static_cast<SoccerTeam::PLAYERS>(7)), 1);
    const std::vector<std::pair<int, SoccerTeam::PLAYERS>> fromWire = {{0, SoccerTeam::PLAYER_ONE},
                                                                       {1, SoccerTeam::PLAYER_ONE},
                                                                       {2, SoccerTeam::PLAYER_TWO},
                                                                       {3, SoccerTeam::PLAYER_ONE},
                                                                       {-1, SoccerTeam::PLAYER_ONE}};
    for (const auto& [wire, player] : fromWire) EXPECT_EQ(SoccerTeam::intToPlayer(wire), player) << wire;
}

TEST_F(PiecesTest, SidesChangeAtHalfTime) {
    struct Row {
        SoccerTeam::PLAYERS player;
        bool firstPeriod;
        Field::Side side;
    };
    // Half-time swaps both players at once, so in either period the two teams have opposite sides.
    const Row rows[] = {{SoccerTeam::PLAYER_ONE, true, Field::LEFT},
                        {SoccerTeam::PLAYER_ONE, false, Field::RIGHT},
                        {SoccerTeam::PLAYER_TWO, true, Field::RIGHT},
                        {SoccerTeam::PLAYER_TWO, false, Field::LEFT}};
    for (const Row& row : rows) {
        RefPtr<SoccerTeam> team = makeTeam(row.player, &field);
        EXPECT_EQ(team->getSide(row.firstPeriod), row.side) << row.player << " " << row.firstPeriod;
    }
}

TEST_F(PiecesTest, TeamBuildsThreePiecesAndAGoalkeeper) {
    RefPtr<SoccerTeam> local = makeTeam(SoccerTeam::PLAYER_ONE, &field);
    RefPtr<SoccerTeam> remote = makeTeam(SoccerTeam::PLAYER_TWO, &field, true);
    ASSERT_EQ(local->pieces.size(), 3u);
    ASSERT_EQ(remote->pieces.size(), 3u);
    ASSERT_NE(local->goalKeeper, nullptr);
    for (int i = 0; i < 3; ++i) {
        // The remote flag decides the class of the pieces: a remote team is built from
        // BluetoothButtonSprite objects, a local one from plain pieces.
        EXPECT_EQ(dynamic_cast<BluetoothButtonSprite*>(local->pieces[i]), nullptr);
        EXPECT_NE(dynamic_cast<BluetoothButtonSprite*>(remote->pieces[i]), nullptr);
        EXPECT_EQ(local->pieces[i]->getTag(), 1);  // the coat number
        EXPECT_EQ(local->pieces[i]->team, local.get());
    }
    EXPECT_EQ(local->goalKeeper->team, local.get());
    EXPECT_TRUE(local->timerPaused);
    // -1 stands for no touched piece, since 0 is already a valid index.
    EXPECT_EQ(local->touchedPieceIndex, -1);
    // The pieces survive the frame's autorelease drain: the team keeps them.
    step();
    EXPECT_GE(local->pieces[2]->getReferenceCount(), 1u);
    EXPECT_EQ(local->getButton(0), local->pieces[0]);
    // -1 and 3 lie just outside the valid range 0 to 2. Such an index gives null, so a caller must
    // check the result before using it.
    EXPECT_EQ(local->getButton(-1), nullptr);
    EXPECT_EQ(local->getButton(3), nullptr);
}

// The timer is the time banked by earlier stretches plus, while it runs, the time since the last
// resume. Reading it in mid-stretch does not pause it or bank anything.
TEST_F(PiecesTest, TurnTimerCountsEngineClockMillisecondsWhileRunning) {
    RefPtr<SoccerTeam> team = makeTeam(SoccerTeam::PLAYER_ONE, &field);
    engine::Clock::useManualClock(10000);
    EXPECT_EQ(team->getTimer(), 0);
    team->resumeTimer();
    engine::Clock::advanceMillis(1500);
    EXPECT_EQ(team->getTimer(), 1500);
    team->pauseTimer();
    engine::Clock::advanceMillis(2000);  // paused: not counted
    EXPECT_EQ(team->getTimer(), 1500);
    team->resumeTimer();
    engine::Clock::advanceMillis(3000);
    // 1500 ms banked by the pause plus the running stretch of 3000 ms. The 2000 ms spent paused
    // are left out.
    EXPECT_EQ(team->getTimer(), 4500);

    // Resuming a running timer starts the stretch again from now.
    team->resumeTimer();
    engine::Clock::advanceMillis(100);
    // Only pausing banks a stretch. The second resume moved the start without a pause, so the 3000
    // ms before it are dropped and 1500 + 100 = 1600 remains.
    EXPECT_EQ(team->getTimer(), 1600);

    // Resetting also pauses, so the next 500 ms do not count. A new turn needs its own resumeTimer
    // call.
    team->resetTimer();
    EXPECT_TRUE(team->timerPaused);
    engine::Clock::advanceMillis(500);
    EXPECT_EQ(team->getTimer(), 0);
}

TEST_F(PiecesTest, FormationOn1280x720AndItsMirror) {
    struct Row {
        SoccerTeam::PLAYERS player;
        bool firstPeriod;
        Vec2 expected[3];
        Field::Side keeperSide;
    };
    // The right-hand formation is the left one with x replaced by 1280 - x: 384.80 becomes 895.20
    // and 533.66 becomes 746.34. The y values stay, so piece 0 keeps the lowest y on either side.
    // The places depend on the side alone, which is why player two's first period equals player
    // one's second.
    const Row rows[] = {
        {SoccerTeam::PLAYER_ONE,
         true,
         {{384.80f, 137.09f}, {533.66f, 306.00f}, {384.80f, 474.91f}},
         Field::LEFT},
        {SoccerTeam::PLAYER_TWO,
         true,
         {{895.20f, 137.09f}, {746.34f, 306.00f}, {895.20f, 474.91f}},
         Field::RIGHT},
        {SoccerTeam::PLAYER_ONE,
         false,
         {{895.20f, 137.09f}, {746.34f, 306.00f}, {895.20f, 474.91f}},
         Field::RIGHT},
    };
    for (const Row& row : rows) {
        RefPtr<SoccerTeam> team = makeTeam(row.player, &field);
        team->resetFormation(row.firstPeriod);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(team->pieces[i]->getPositionX(), row.expected[i].x, 0.01f)
                << row.player << " piece " << i;
            EXPECT_NEAR(team->pieces[i]->getPositionY(), row.expected[i].y, 0.01f)
                << row.player << " piece " << i;
        }
        const Vec2 keeper = field.getGoalKeeperStartingPos(row.keeperSide);
        EXPECT_EQ(team->goalKeeper->getPosition(), keeper);
        // The goalkeeper's centre may go wherever the whole goalkeeper stays inside its small box with a
        // margin of 5 % of the box width (3.445 points on this screen).
        const engine::Rect& box = field.innerAreaRect[row.keeperSide];
        EXPECT_NEAR(box.size.width * 0.05f, 3.445f, 0.001f);
        EXPECT_NEAR(team->goalKeeper->movingArea.getMinX(), box.getMinX() + field.keeperWidth / 2 + 3.445f,
                    0.01f);
        // The vertical margin is the same 3.445 points, taken from the box's width and not from
        // its height.
        EXPECT_NEAR(team->goalKeeper->movingArea.getMaxY(), box.getMaxY() - field.keeperHeight / 2 - 3.445f,
                    0.01f);
    }
}

TEST(FieldPieceForce, GrowsWithThePullUpToTheCap) {
    const float maxPull = 212.67f;
    // Force is 55 * distance / maxPull, held at 55 from maxPull on. One point gives 55 / 212.67 =
    // 0.2586, and 500 points give no more than 212.67 do.
    const std::vector<std::pair<float, float>> rows = {{0.0f, 0.0f},     {1.0f, 0.2586f},  {100.0f, 25.86f},
                                                       {212.66f, 55.0f}, {212.67f, 55.0f}, {500.0f, 55.0f}};
    for (const auto& [distance, force] : rows)
        EXPECT_NEAR(FieldPiece::calculateForce(distance, maxPull), force, 0.01f) << distance;
}

TEST_F(PiecesTest, MissingPicturesCreateNothing) {
    // The joystick's pictures stay in the texture cache once loaded; load them before counting.
    ASSERT_NE(Joystick::create(), nullptr);
    // Lets the joystick made above be drained before the count is taken. If it went later, the
    // total would drop by its objects and could hide a leak of the same size.
    step();
    const int64_t before = engine::Ref::getLiveObjectCount();
    EXPECT_EQ(BallSprite::spriteWithImage("sprites/none.png", &field), nullptr);
    EXPECT_EQ(FieldPiece::spriteWithImage("sprites/none.png", 1, &field), nullptr);
    EXPECT_EQ(BluetoothButtonSprite::spriteWithImage("sprites/none.png", 1, nullptr, &field), nullptr);
    EXPECT_EQ(GoalKeeper::spriteWithImage("sprites/none.png", &field), nullptr);
    step();  // drains whatever the failed attempts may have autoreleased
    EXPECT_EQ(engine::Ref::getLiveObjectCount(), before);
}

TEST_F(PiecesTest, PicturesAreScaledToTheFieldSizes) {
    BallSprite* ball = keep(BallSprite::spriteWithImage(Resources::BALL, &field));
    FieldPiece* piece = keep(FieldPiece::spriteWithImage(Resources::getFieldPieceUniform(1), 1, &field));
    GoalKeeper* keeper = keep(GoalKeeper::spriteWithImage(Resources::getGoalKeeper(1), &field));
    ASSERT_TRUE(ball && piece && keeper);
    EXPECT_NEAR(ball->getBoundingBox().size.height, field.ballDiameter, 0.01f);
    EXPECT_NEAR(piece->getBoundingBox().size.height, field.pieceDiameter, 0.01f);
    EXPECT_NEAR(keeper->getBoundingBox().size.width, field.keeperWidth, 0.01f);
    EXPECT_NEAR(keeper->getBoundingBox().size.height, field.keeperHeight, 0.01f);
    // A new goalkeeper may stand anywhere its whole box fits in the play area.
    EXPECT_NEAR(keeper->movingArea.getMinX(),
                field.playArea.getMinX() + field.keeperWidth / 2 + field.playArea.size.width * 0.05f, 0.01f);
}

// The worked example: a 100-point drag to the left gives force 25.86 and the 1.673 kg piece leaves to
// the right at 15.46 m/s; a kick multiplier doubles it; any drag of maxPull or more gives 55.
TEST_F(PiecesTest, ReleasedDragFlicksOppositeToThePull) {
    struct Row {
        float dragLeft;
        float presetMultiplier;  // 0: the ordinary flick's own
        float force;
        float speed;
    };
    // Speed is force * multiplier / mass: 25.86 / 1.673 = 15.46, twice that with multiplier 2, and
    // 55 / 1.673 = 32.88 at the cap. The force field stays at 25.86 in the second row because the
    // multiplier is not included in it.
    const Row rows[] = {
        {100.0f, 0.0f, 25.86f, 15.46f}, {100.0f, 2.0f, 25.86f, 30.92f}, {300.0f, 0.0f, 55.0f, 32.88f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dragLeft);
        // A fresh world for each row, so the disc of the row before is not lying under the new one
        // at the same centre.
        world = makeWorld();
        const Vec2 centre(640, 306);
        FieldPiece* piece = trainingPiece(centre);
        // Box2D takes a circle's mass as density times area. With the radius checked below, pi *
        // 0.7297 * 0.7297 = 1.673, which corresponds to a density of 1.
        EXPECT_NEAR(piece->body->GetMass(), 1.673f, 0.001f);
        EXPECT_NEAR(piece->getVexelRadius(), 0.7297f, 0.0001f);
        // A scene is started only when none is running, so later rows join the one that the first
        // row started. Either way a frame is stepped before the drag.
        if (engine::Director::getInstance()->getRunningScene()) {
            engine::Director::getInstance()->getRunningScene()->addChild(piece);
            step();
        } else {
            runWith(piece);
        }
        // Zero means that no multiplier is set, not a multiplication by zero: the rows with 0
        // still fly at full ordinary speed.
        piece->forceMultiplier = row.presetMultiplier;
        // Empties the sound log so that the single entry expected below can only come from this
        // row's flick.
        engine::AudioEngine::getInstance()->clearPlayLog();

        drag(centre, centre - Vec2(row.dragLeft, 0));

        EXPECT_NEAR(piece->force, row.force, 0.01f);
        // The stored direction is that of the pull, to the left, while the body's velocity points
        // the other way.
        EXPECT_NEAR(piece->direction.x, -1.0f, 1e-5f);
        EXPECT_NEAR(piece->direction.y, 0.0f, 1e-5f);
        EXPECT_NEAR(piece->body->GetLinearVelocity().x, row.speed, 0.01f);
        EXPECT_NEAR(piece->body->GetLinearVelocity().y, 0.0f, 1e-5f);
        EXPECT_EQ(piece->touches, 1);
        EXPECT_EQ(piece->forceMultiplier, 0.0f);  // cleared for the next flick
        const auto& log = engine::AudioEngine::getInstance()->getPlayLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].path, Resources::SOUND_FIELD_PIECE_RELEASE);
        // Leaves the scene before the next row replaces the world. That frees this piece's body,
        // and a frame stepped with the piece still in the scene would update it through a dead
        // pointer. It would also still be there to take the next touch.
        piece->removeFromParent();
    }
}

TEST_F(PiecesTest, ReleaseJustOffTheDiscFlicksWithATinyForce) {
    const Vec2 centre(640, 306);
    FieldPiece* piece = trainingPiece(centre);
    runWith(piece);
    const float edge = piece->getBoundingBox().size.width / 2;
    drag(centre, centre + Vec2(0, edge + 1));
    EXPECT_EQ(piece->touches, 1);
    // The pull is measured from the centre of the disc, not from its edge. The weakest flick
    // therefore starts at about one radius' worth of force and not at zero.
    EXPECT_NEAR(piece->force, (edge + 1) * 55.0f / field.maxPull, 1e-3f);
    EXPECT_NEAR(piece->body->GetLinearVelocity().y, -piece->force / piece->body->GetMass(), 1e-3f);
}

TEST_F(PiecesTest, ReleaseOnTheDiscOrACancelledTouchGivesNoFlick) {
    const Vec2 centre(640, 306);
    FieldPiece* piece = trainingPiece(centre);
    runWith(piece);

    // The finger ends about 11.2 points from the centre (the root of 10 * 10 + 5 * 5), which is
    // still inside the disc. This lets a player call off a shot by bringing the finger back.
    drag(centre, centre + Vec2(10, 5));  // lifted on the disc itself
    EXPECT_EQ(piece->body->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_EQ(piece->touches, 0);

    touchDown(centre.x, centre.y);
    step();
    touchMove(centre.x - 150, centre.y);
    step();
    touchCancel();  // the system takes the touch away
    step();
    EXPECT_EQ(piece->body->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_EQ(piece->touches, 0);

    touchDown(centre.x, centre.y);
    step();
    touchMove(centre.x - 150, centre.y);
    step();
    // The finger is still down at this point, so its lift arrives afterwards and must not flick.
    // By then the cancel flag is lowered again, so the cancel covers this one touch.
    piece->cancelTouch();  // the game takes the touch away
    touchUp(centre.x - 150, centre.y);
    step();
    EXPECT_EQ(piece->body->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_EQ(piece->touches, 0);
    EXPECT_FALSE(piece->touchCancelled);

    // A touch that misses the disc is not taken at all.
    piece->touchEnabled = true;
    // The piece is explicitly enabled and the touch starts 200 points from its centre, so the
    // refusal can only come from the miss.
    drag(centre + Vec2(200, 0), centre + Vec2(400, 0));
    EXPECT_EQ(piece->touches, 0);
}

TEST_F(PiecesTest, TrainingPieceRefusesTouchesWhileMovingOrDisabled) {
    const Vec2 centre(640, 306);
    FieldPiece* piece = trainingPiece(centre);
    runWith(piece);

    piece->touchEnabled = false;
    drag(centre, centre - Vec2(100, 0));
    EXPECT_EQ(piece->touches, 0);

    piece->touchEnabled = true;
    // 3 is above the speed below which an update stops a body, so the piece is still moving when
    // the touch arrives. The refused drag must leave exactly this velocity.
    piece->body->SetLinearVelocity(b2Vec2(3, 0));
    drag(centre, centre - Vec2(100, 0));
    EXPECT_EQ(piece->touches, 0);
    EXPECT_EQ(piece->body->GetLinearVelocity(), b2Vec2(3, 0));
}

TEST_F(PiecesTest, SlowBodiesAreStoppedDead) {
    struct Row {
        float speed;
        bool keepsMoving;
    };
    // The limit is 1.0 and belongs to the moving side: 0.99 is stopped while 1.0 goes on.
    const Row rows[] = {{0.5f, false}, {0.99f, false}, {1.0f, true}, {5.0f, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.speed);
        // Each row adds another ball and piece at the same spots in one world. They do not push
        // each other because the world is not stepped in this test.
        BallSprite* ball = keep(BallSprite::spriteWithImage(Resources::BALL, &field));
        ball->setPositionInVexel(Vec2(640, 306));
        giveBallBody(*world, *ball);
        FieldPiece* piece = trainingPiece(Vec2(400, 306));
        for (BaseEntity* e : {static_cast<BaseEntity*>(ball), static_cast<BaseEntity*>(piece)}) {
            // 0.6 and 0.8 are the legs of a triangle with hypotenuse 1, so the velocity has
            // exactly the row's length. At speed 1.0 both components are below the limit, yet the
            // body keeps moving: the length is compared, not the axes.
            e->body->SetLinearVelocity(b2Vec2(0.6f * row.speed, 0.8f * row.speed));
            e->update(1.0f / 30);
            EXPECT_EQ(e->body->IsAwake(), row.keepsMoving) << e->getEntityType();
            EXPECT_EQ(e->body->GetLinearVelocity().Length() > 0.0f, row.keepsMoving) << e->getEntityType();
        }
    }
}

TEST_F(PiecesTest, EntityUpdateMovesThePicturesWithTheBody) {
    BallSprite* ball = keep(BallSprite::spriteWithImage(Resources::BALL, &field));
    ball->setPositionInVexel(Vec2(640, 306));
    giveBallBody(*world, *ball);
    ball->body->SetLinearVelocity(b2Vec2(4, 0));
    // The step moves only the body. The sprite stays at 640 until update copies the body's
    // position back, converted to points.
    world->Step(1.0f / 30, 5, 5);
    ball->update(1.0f / 30);
    EXPECT_GT(ball->getPositionX(), 640.0f);
    EXPECT_NEAR(ball->getPositionX(), field.getPosInDevice(ball->body->GetPosition()).x, 0.001f);

    // An invisible ball is left alone.
    ball->setVisible(false);
    // 0.5 would be stopped on a visible ball, and setting it wakes the body. Finding the body
    // awake after update shows that the invisible ball was skipped.
    ball->body->SetLinearVelocity(b2Vec2(0.5f, 0));
    ball->update(1.0f / 30);
    EXPECT_TRUE(ball->body->IsAwake());
}

TEST_F(PiecesTest, TeamSleepsOnlyWhenEveryPieceRestsAndStopsTheSlowOnes) {
    RefPtr<SoccerTeam> team = makeTeam(SoccerTeam::PLAYER_ONE, &field);
    team->resetFormation(true);
    for (FieldPiece* piece : team->pieces) givePieceBody(*world, *piece);

    // The edge differs from the one in update: there a speed of exactly 1.0 keeps a body moving,
    // while here it counts as rest.
    team->pieces[0]->body->SetLinearVelocity(b2Vec2(1.0f, 0));  // exactly minSpeed: counts as resting
    team->pieces[2]->body->SetLinearVelocity(b2Vec2(0, -0.5f));
    // This call is more than a query. It also puts the slow pieces to sleep, which zeroes their
    // velocity, so asking changes the state of the world.
    EXPECT_TRUE(team->isSleeping());
    for (FieldPiece* piece : team->pieces) EXPECT_FALSE(piece->body->IsAwake());

    // Setting a velocity wakes the body that was just put to sleep. One fast piece is enough to
    // keep the whole team awake.
    team->pieces[1]->body->SetLinearVelocity(b2Vec2(0, 2.0f));
    EXPECT_FALSE(team->isSleeping());
    EXPECT_FALSE(team->pieces[1]->isSleeping());
}

TEST_F(PiecesTest, ForceSleepLeavesTheKickerMoving) {
    RefPtr<SoccerTeam> team = makeTeam(SoccerTeam::PLAYER_ONE, &field);
    team->resetFormation(true);
    for (FieldPiece* piece : team->pieces) {
        givePieceBody(*world, *piece);
        piece->body->SetLinearVelocity(b2Vec2(8, 0));
    }
    // The pointer on the team is what spares the piece here. The piece's own isKicker flag is set
    // by the test only after forceSleep has run.
    team->kicker = team->pieces[1];
    team->forceSleep();
    EXPECT_FALSE(team->pieces[0]->body->IsAwake());
    EXPECT_EQ(team->pieces[0]->body->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_EQ(team->pieces[1]->body->GetLinearVelocity(), b2Vec2(8, 0));
    EXPECT_FALSE(team->pieces[2]->body->IsAwake());

    team->pieces[1]->isKicker = true;
    // Clears both records of the kicker, the team's pointer and the flag on the piece, so that
    // they cannot disagree.
    team->resetKicker();
    EXPECT_EQ(team->kicker, nullptr);
    EXPECT_FALSE(team->pieces[1]->isKicker);
}

TEST_F(PiecesTest, ConflictsBetweenPiecesAndBall) {
    RefPtr<SoccerTeam> team = makeTeam(SoccerTeam::PLAYER_ONE, &field);
    for (int i = 0; i < 3; ++i) team->pieces[i]->index = i;
    FieldPiece* a = team->pieces[0];
    FieldPiece* b = team->pieces[1];
    BallSprite* ball = keep(BallSprite::spriteWithImage(Resources::BALL, &field));
    GoalKeeper* keeper = team->goalKeeper;
    a->setPositionInVexel(Vec2(400, 300));
    ball->setPositionInVexel(Vec2(400, 300));
    keeper->setPositionInVexel(Vec2(400, 300));
    givePieceBody(*world, *a);
    givePieceBody(*world, *b);
    giveBallBody(*world, *ball);
    giveKeeperBody(*world, *keeper);

    const float r = field.pieceDiameter / 2;
    // The ball reports its radius in world units, so it is converted to points before being added
    // to the piece's radius.
    const float br = field.getDistanceInDevice(ball->getRadius());
    struct Row {
        float piecesApart;  // points between the two pieces' centres
        bool overlap;
    };
    // Two discs conflict when their centres are closer than the sum of their radii. One point to
    // either side of touching is tried, and in both directions because the answer must be
    // symmetric.
    for (const Row& row : {Row{2 * r - 1, true}, Row{2 * r + 1, false}}) {
        b->setPositionInVexel(Vec2(400 + row.piecesApart, 300));
        EXPECT_EQ(a->isConflictingWithMe(b), row.overlap) << row.piecesApart;
        EXPECT_EQ(b->isConflictingWithMe(a), row.overlap) << row.piecesApart;
    }
    // A piece is at distance zero from itself, so it has to be excluded explicitly or it would
    // block its own place.
    EXPECT_FALSE(a->isConflictingWithMe(a));
    for (const Row& row : {Row{r + br - 1, true}, Row{r + br + 1, false}}) {
        ball->setPositionInVexel(Vec2(400 + row.piecesApart, 300));
        EXPECT_EQ(ball->isConflictingWithMe(a), row.overlap) << row.piecesApart;
        EXPECT_EQ(a->isConflictingWithMe(ball), row.overlap) << row.piecesApart;
    }
    // Goalkeepers and the pitch never conflict, however close.
    EXPECT_FALSE(ball->isConflictingWithMe(keeper));
    // Both stand at exactly (400, 300), so the answer comes from the kind of entity and not from
    // the distance.
    EXPECT_FALSE(a->isConflictingWithMe(keeper));
    EXPECT_FALSE(keeper->isConflictingWithMe(a));
}

TEST_F(PiecesTest, GoalkeeperSlidesTenPointsAFrameAndStopsAtItsArea) {
    RefPtr<SoccerTeam> team = makeTeam(SoccerTeam::PLAYER_ONE, &field);
    team->resetFormation(true);
    GoalKeeper* keeper = team->goalKeeper;
    giveKeeperBody(*world, *keeper);
    Joystick* joystick = keeper->getJoystick();
    ASSERT_NE(joystick, nullptr);
    EXPECT_FALSE(joystick->isVisible());

    const Vec2 start = keeper->getPosition();
    joystick->setVisible(true);
    joystick->active = true;
    joystick->velocity = Vec2(1, 0);
    const float maxX = keeper->movingArea.getMaxX();
    float expected = start.x;
    // The small box is 68.9 points wide, so at ten points a frame the edge is reached within seven
    // frames. The remaining frames check that the goalkeeper holds there.
    for (int frame = 0; frame < 20; ++frame) {
        keeper->update(1.0f / 30);
        expected = std::min(expected + 10.0f, maxX);
        ASSERT_NEAR(keeper->getPositionX(), expected, 0.01f) << frame;
        // The body is checked along with the sprite although the world is not stepped, so update
        // itself must place the body. Otherwise the ball would hit the goalkeeper where it used to
        // be.
        ASSERT_NEAR(field.getPosInDevice(keeper->body->GetPosition()).x, expected, 0.01f) << frame;
    }
    EXPECT_NEAR(keeper->getPositionX(), maxX, 0.01f);
    EXPECT_NEAR(keeper->getPositionY(), start.y, 0.01f);

    // An invisible joystick gives no deflection.
    joystick->setVisible(false);
    // The joystick is still active and deflected to the left, which would move the goalkeeper ten
    // points back if visibility were not checked.
    joystick->velocity = Vec2(-1, 0);
    keeper->update(1.0f / 30);
    EXPECT_NEAR(keeper->getPositionX(), maxX, 0.01f);
}

TEST_F(PiecesTest, IdleGoalkeeperStandsStillEvenWhenHit) {
    RefPtr<SoccerTeam> team = makeTeam(SoccerTeam::PLAYER_TWO, &field);
    team->resetFormation(true);
    GoalKeeper* keeper = team->goalKeeper;
    giveKeeperBody(*world, *keeper);
    const Vec2 start = keeper->getPosition();
    keeper->body->SetLinearVelocity(b2Vec2(-3, 1));
    // Update has to run before the step. It clears the velocity left by a hit; otherwise the step
    // would carry the body 3 / 30 = 0.1 units to the left.
    keeper->update(1.0f / 30);
    EXPECT_FALSE(keeper->body->IsAwake());
    EXPECT_EQ(keeper->body->GetLinearVelocity(), b2Vec2(0, 0));
    world->Step(1.0f / 30, 5, 5);
    EXPECT_NEAR(keeper->getPositionX(), start.x, 0.001f);
    EXPECT_NEAR(field.getPosInDevice(keeper->body->GetPosition()).x, start.x, 0.001f);
}

TEST_F(PiecesTest, JoystickDeflectionAndReset) {
    Joystick* joystick = keep(Joystick::create());
    ASSERT_NE(joystick, nullptr);
    joystick->field = &field;
    // Both radii come from the 720-point screen height and not from the 612-point pitch: 90 for
    // the background and 45 for the thumb.
    EXPECT_NEAR(joystick->backgroundRadius, 720 * 0.25f / 2, 0.01f);
    EXPECT_NEAR(joystick->thumbRadius, 720 * 0.125f / 2, 0.01f);

    joystick->setIsPlayerOne(true);
    // Player one's joystick is centred at the right goal, opposite to the side that player's team
    // has in the first period.
    EXPECT_EQ(joystick->centre, field.getGoalKeeperStartingPos(Field::RIGHT));
    joystick->setIsPlayerOne(false);
    const Vec2 c = field.getGoalKeeperStartingPos(Field::LEFT);
    EXPECT_EQ(joystick->centre, c);
    EXPECT_EQ(joystick->background->getPosition(), c);

    const float bg = joystick->backgroundRadius;
    const float th = joystick->thumbRadius;
    struct Row {
        Vec2 offset;
        Vec2 velocity;
        Vec2 thumb;
    };
    // Velocity is offset / 90 limited to length 1, and the thumb's offset is limited to length 45.
    // An offset of 22.5 gives 0.25 and moves the thumb by 22.5; 67.5 gives 0.75 with the thumb
    // held at 45. The last row shows that the length is limited, not each axis, so a diagonal is
    // no faster.
    const Row rows[] = {
        {{th / 2, 0}, {th / 2 / bg, 0}, {th / 2, 0}},               // inside the thumb circle: thumb follows
        {{0, -(th + bg) / 2}, {0, -(th + bg) / 2 / bg}, {0, -th}},  // thumb held at its radius, speed grows
        {{3 * bg, 0}, {1, 0}, {th, 0}},                             // beyond the rim: full speed
        {{-2 * bg, 2 * bg}, {-0.7071f, 0.7071f}, {-0.7071f * th, 0.7071f * th}},
    };
    for (const Row& row : rows) {
        joystick->updateVelocity(c + row.offset);
        EXPECT_NEAR(joystick->velocity.x, row.velocity.x, 1e-4f) << row.offset.x << "," << row.offset.y;
        EXPECT_NEAR(joystick->velocity.y, row.velocity.y, 1e-4f) << row.offset.x << "," << row.offset.y;
        EXPECT_NEAR(joystick->thumb->getPositionX(), c.x + row.thumb.x, 1e-3f);
        EXPECT_NEAR(joystick->thumb->getPositionY(), c.y + row.thumb.y, 1e-3f);
    }
    joystick->resetJoystick();
    EXPECT_EQ(joystick->velocity, Vec2(0, 0));
    EXPECT_EQ(joystick->thumb->getPosition(), c);

    EXPECT_FALSE(joystick->handleLastTouch());
    joystick->active = true;
    joystick->updateVelocity(c + Vec2(bg, 0));
    // Returns whether a touch was being held, and ends it as a lift would, with the deflection
    // cleared. Without an active touch it returns false.
    EXPECT_TRUE(joystick->handleLastTouch());
    EXPECT_FALSE(joystick->active);
    EXPECT_EQ(joystick->velocity, Vec2(0, 0));
}

TEST_F(PiecesTest, JoystickTouchRules) {
    Joystick* joystick = keep(Joystick::create());
    joystick->field = &field;
    joystick->setIsPlayerOne(false);
    runWith(joystick);
    const Vec2 c = joystick->centre;
    const float bg = joystick->backgroundRadius;

    // Hidden: refused.
    joystick->setVisible(false);
    touchDown(c.x, c.y);
    step();
    touchUp(c.x, c.y);
    step();
    EXPECT_FALSE(joystick->active);

    joystick->setVisible(true);
    // Starts outside the background: refused even when it moves over it.
    touchDown(c.x + bg + 2, c.y);
    step();
    // Whether the joystick takes a touch is settled when the finger goes down, so sliding onto it
    // later has no effect.
    touchMove(c.x + 5, c.y);
    step();
    EXPECT_FALSE(joystick->active);
    EXPECT_EQ(joystick->velocity, Vec2(0, 0));
    touchUp(c.x + 5, c.y);
    step();

    // Exactly on the rim: taken.
    touchDown(c.x, c.y + bg);
    step();
    EXPECT_TRUE(joystick->active);
    // The deflection is set by the touch going down, before any move. At the rim, 90 / 90 already
    // gives full speed.
    EXPECT_NEAR(joystick->velocity.y, 1.0f, 1e-4f);
    touchMove(c.x - bg / 2, c.y);
    step();
    EXPECT_NEAR(joystick->velocity.x, -0.5f, 1e-4f);
    touchUp(c.x - bg / 2, c.y);
    step();
    EXPECT_FALSE(joystick->active);
    EXPECT_EQ(joystick->velocity, Vec2(0, 0));
    EXPECT_EQ(joystick->thumb->getPosition(), c);

    touchDown(c.x + 3, c.y);
    step();
    touchCancel();
    step();
    // A cancelled touch must let go of the joystick just as a lift does, or the goalkeeper would
    // go on sliding with no finger down.
    EXPECT_FALSE(joystick->active);
}

TEST_F(PiecesTest, OpacityOfPiecesAndGoalkeeper) {
    RefPtr<SoccerTeam> team = makeTeam(SoccerTeam::PLAYER_ONE, &field);
    team->setOpacity(125);
    for (FieldPiece* piece : team->pieces) EXPECT_EQ(piece->getOpacity(), 125);
    EXPECT_EQ(team->goalKeeper->getOpacity(), 125);
    // 300 is above the highest opacity and is held at 255.
    team->pieces[0]->changeButtonOpacity(300.0f);
    EXPECT_EQ(team->pieces[0]->getOpacity(), 255);
}

}  // namespace
