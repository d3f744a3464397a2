// The base game layer: screen geometry, the start delay, the back key, the goalkeeper-area overlays,
// the ground body and the kick-off draw. The pitch layer stands in for a concrete game layer.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "app/GameApplication.h"
#include "engine/base/Random.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/render/DrawNode.h"
#include "engine/render/HeadlessBackend.h"
#include "pieces/FieldEntity.h"
#include "scenes/PitchLayer.h"
#include "support/RecordingHost.h"

namespace {

// Runs a real PitchLayer on a 1280 x 720 headless backend. SetUp builds director, backend,
// application and scene in that order and runs one frame, so each test starts one frame after
// init.
class BaseLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        director = engine::Director::getInstance();
        auto headless = std::make_unique<engine::HeadlessBackend>(engine::Size(1280, 720));
        // The raw pointer is taken before ownership moves to the director. It is valid until
        // TearDown destroys the director.
        backend = headless.get();
        ASSERT_TRUE(director->setBackend(std::move(headless)));
        application = std::make_unique<GameApplication>();
        // The match has to be given before loadGameProperties, which reads it from the host; the
        // field's theme is later checked against this record.
        host.giveMatch(GAME_MODE_PASS_AND_PLAY, 1);
        application->loadGameProperties();
        engine::Scene* scene = PitchLayer::scene();
        ASSERT_NE(scene, nullptr);
        layer = dynamic_cast<PitchLayer*>(scene->getChildren().front());
        ASSERT_NE(layer, nullptr);
        director->runWithScene(scene);
        step(1);
    }
    void TearDown() override {
        // Drops a seed a test may have fixed, so that it does not carry over into the next test.
        engine::Random::clearFixedSeed();
        // The director goes first, because the layer in its scene keeps a plain pointer to the
        // application. Resetting the application earlier would leave that pointer dangling while
        // the scene is torn down.
        engine::Director::destroyInstance();
        application.reset();
    }
    void step(int frames) {
        for (int i = 0; i < frames; ++i) director->stepFrame();
    }

    RecordingHost host;
    engine::Director* director = nullptr;
    engine::HeadlessBackend* backend = nullptr;
    std::unique_ptr<GameApplication> application;
    PitchLayer* layer = nullptr;
};

// 15 percent of 720 is 108, so the band starts at 720 - 108 = 612, which is also the height left
// for the field.
TEST_F(BaseLayerTest, HudBandIsTheTopFifteenPercentAndTheFieldFillsTheRest) {
    EXPECT_EQ(layer->winSize, engine::Size(1280, 720));
    EXPECT_FLOAT_EQ(layer->hudRect.getMinX(), 0.0f);
    EXPECT_FLOAT_EQ(layer->hudRect.getMinY(), 612.0f);
    EXPECT_FLOAT_EQ(layer->hudRect.size.width, 1280.0f);
    EXPECT_FLOAT_EQ(layer->hudRect.size.height, 108.0f);
    ASSERT_NE(layer->field, nullptr);
    EXPECT_FLOAT_EQ(layer->field->bounds.getMinX(), 0.0f);
    EXPECT_FLOAT_EQ(layer->field->bounds.getMinY(), 0.0f);
    EXPECT_FLOAT_EQ(layer->field->bounds.size.width, 1280.0f);
    EXPECT_FLOAT_EQ(layer->field->bounds.size.height, 612.0f);
    EXPECT_EQ(layer->field->theme, 1);  // the host record's theme
}

// The state machine exists but has no current state yet, so a telegram sent to the layer now must
// come back unhandled.
TEST_F(BaseLayerTest, InitLeavesTheLayerReadyButNotStarted) {
    EXPECT_FALSE(layer->paused);
    EXPECT_FALSE(layer->matchEnded);
    EXPECT_FALSE(layer->moveStarted);
    EXPECT_EQ(layer->breakSeconds, 0);
    EXPECT_EQ(layer->application, application.get());
    ASSERT_NE(layer->world, nullptr);
    EXPECT_EQ(layer->world->GetGravity(), b2Vec2(0.0f, 0.0f));
    ASSERT_NE(layer->stateMachine, nullptr);
    EXPECT_EQ(layer->stateMachine->getCurrentState(), nullptr);
    EXPECT_NE(layer->messageDispatcher, nullptr);
    EXPECT_NE(layer->entityManager, nullptr);
    EXPECT_NE(layer->animationDrawer, nullptr);
    EXPECT_NE(layer->animationScheduler, nullptr);
    EXPECT_FALSE(layer->HandleMessage(Telegram(0, 0, Telegram::GAME_PAUSED)));
}

TEST_F(BaseLayerTest, GroundBodyCarriesTheFieldEntityAndTheEnclosure) {
    ASSERT_NE(layer->groundBody, nullptr);
    EXPECT_EQ(layer->groundBody->GetType(), b2_staticBody);
    BaseEntity* entity = BaseEntity::fromBody(layer->groundBody);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity, layer->fieldEntity);
    EXPECT_EQ(entity->getEntityType(), BaseEntity::FIELD_ENTITY);
    int fixtures = 0;
    // Box2D keeps a body's fixtures in a linked list, so they are counted by walking it to the
    // null at the end.
    for (b2Fixture* f = layer->groundBody->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
    EXPECT_EQ(fixtures, 12);
}

TEST_F(BaseLayerTest, StartDelayElapsesOneSecondAfterInit) {
    // One frame has run since init; frames last 1/30 s on the manual clock.
    step(27);
    EXPECT_FALSE(layer->startDelayElapsed);
    step(4);
    EXPECT_TRUE(layer->startDelayElapsed);
}

TEST_F(BaseLayerTest, OnlyBackAndBackspaceReachTheHostsBackHandling) {
    const engine::KeyCode others[] = {engine::KeyCode::ENTER,      engine::KeyCode::SPACE,
                                      engine::KeyCode::LEFT_ARROW, engine::KeyCode::RIGHT_ARROW,
                                      engine::KeyCode::UP_ARROW,   engine::KeyCode::DOWN_ARROW,
                                      engine::KeyCode::OTHER};
    // Injected keys are handled during the next frame, so a step has to follow before the host's
    // calls are counted.
    for (engine::KeyCode key : others) backend->injectKey(key);
    step(1);
    EXPECT_EQ(host.count("keyBackClicked"), 0);

    backend->injectKey(engine::KeyCode::BACK);
    step(1);
    EXPECT_EQ(host.count("keyBackClicked"), 1);
    backend->injectKey(engine::KeyCode::BACKSPACE);
    step(1);
    EXPECT_EQ(host.count("keyBackClicked"), 2);
    // The total equals the two back calls, which shows that the other keys reached the host in no
    // other way either.
    EXPECT_EQ(host.calls.size(), 2u);
}

TEST_F(BaseLayerTest, OverlaysAreHiddenChildrenAtZNine) {
    for (engine::DrawNode* overlay : {layer->goalKeeperAreaRight, layer->goalKeeperAreaLeft}) {
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->getParent(), layer);
        EXPECT_EQ(overlay->getLocalZOrder(), 9);
        EXPECT_FALSE(overlay->isVisible());
        // The shapes are already drawn while hidden, so showing an overlay takes no more than
        // setVisible(true).
        EXPECT_GT(overlay->getTriangleCount(), 0u);
    }
    EXPECT_NE(layer->goalKeeperAreaRight, layer->goalKeeperAreaLeft);
}

// Sum of the colour channels at a point (screen points, bottom-left origin) of the last frame.
int brightness(const engine::HeadlessBackend& backend, const engine::Vec2& p) {
    // Gives 0 for black up to 765 for white. Comparing sums is enough to tell whether an overlay
    // darkened a point.
    const engine::Color4B c = backend.readPixel(int(p.x), int(p.y));
    return c.r + c.g + c.b;
}

// Each overlay is named after the side it darkens: the right one leaves the left small box
// untouched, and the left one does the reverse.
TEST_F(BaseLayerTest, EachOverlayLeavesOnlyTheOtherSidesSmallBoxLit) {
    const Field& field = *layer->field;
    const engine::Vec2 leftBox = field.innerAreaRect[Field::LEFT].getCenter();
    const engine::Vec2 rightBox = field.innerAreaRect[Field::RIGHT].getCenter();
    // Off the markings: a quarter of the way up the play area at the halfway line's left.
    const engine::Vec2 midField(field.playArea.getMidX() - field.playArea.size.width * 0.2f,
                                field.playArea.getMinY() + field.playArea.size.height * 0.25f);
    // Renders a frame without overlays, from which the reference values are read.
    step(1);
    const int leftBefore = brightness(*backend, leftBox);
    const int rightBefore = brightness(*backend, rightBox);
    const int midBefore = brightness(*backend, midField);

    layer->goalKeeperAreaRight->setVisible(true);
    step(1);
    EXPECT_EQ(brightness(*backend, leftBox), leftBefore);
    EXPECT_LT(brightness(*backend, rightBox), rightBefore);
    EXPECT_LT(brightness(*backend, midField), midBefore);

    layer->goalKeeperAreaRight->setVisible(false);
    // The first overlay is hidden before this one is shown. With both visible, neither box would
    // keep its reference brightness.
    layer->goalKeeperAreaLeft->setVisible(true);
    step(1);
    EXPECT_LT(brightness(*backend, leftBox), leftBefore);
    EXPECT_EQ(brightness(*backend, rightBox), rightBefore);
}

// A circle moving at 2 units per second shows whether the world is stepped. Five paused frames
// must leave x at exactly 5.0, and the same number after unpausing must increase it.
TEST_F(BaseLayerTest, PauseStopsTheWorldAndUnpauseResumesIt) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(5.0f, 3.0f);
    def.linearVelocity.Set(2.0f, 0.0f);
    b2Body* body = layer->world->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.2f;
    body->CreateFixture(&circle, 1.0f);

    layer->pauseGame();
    EXPECT_TRUE(layer->paused);
    step(5);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 5.0f);
    // The body keeps its velocity during the pause, so the match does not count as being at rest.
    EXPECT_FALSE(layer->isGameSleeping());

    layer->unPauseGame();
    EXPECT_FALSE(layer->paused);
    step(5);
    EXPECT_GT(body->GetPosition().x, 5.0f);
}

TEST_F(BaseLayerTest, BreakTimeCountsSeconds) {
    layer->breakTime(1.0f);
    layer->breakTime(1.0f);
    EXPECT_EQ(layer->breakSeconds, 2);
}

// Both ends of the range, 1 and 100, are allowed. More than 50 different values in 2000 draws
// rules out a generator stuck on a few numbers.
TEST(Randomize, StaysWithinOneToAHundredAndRepeatsUnderAFixedSeed) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int value = randomize();
        ASSERT_GE(value, 1);
        ASSERT_LE(value, 100);
        seen.insert(value);
    }
    EXPECT_GT(seen.size(), 50u);  // the system seed changes between draws

    auto drawTwenty = [] {
        std::vector<int> values;
        for (int i = 0; i < 20; ++i) values.push_back(randomize());
        return values;
    };
    engine::Random::setFixedSeed(1234);
    const std::vector<int> first = drawTwenty();
    // Setting the same seed again restarts the sequence, so the next twenty draws must match the
    // first twenty in value and order.
    engine::Random::setFixedSeed(1234);
    EXPECT_EQ(drawTwenty(), first);
    engine::Random::setFixedSeed(99);
    EXPECT_NE(drawTwenty(), first);
    // The seed outlives this test, so it is cleared to let later draws vary again.
    engine::Random::clearFixedSeed();
}

}  // namespace
