/*
 * Sets up matches for tests in two ways. BareMatchLayer assembles world, field, HUD, teams and
 * ball itself, and its frames run only through simulate(). MatchHarness takes the application's
 * route: startMatch turns `properties` into the host's record, lets the application load it, fixes
 * the seed and runs the scene. The layer pointer it then keeps is borrowed from that scene, so the
 * helpers that use it work only between startMatch and TearDown.
 */
#include "support/MatchHarness.h"

#include <cmath>
#include <filesystem>

#include "config/Resources.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "field/Field.h"
#include "hud/MatchHudLayer.h"
#include "pieces/FieldPiece.h"
#include "rules/FirstPeriodState.h"

BareMatchLayer* BareMatchLayer::create(bool remoteTeam2, bool drawPitch) {
    auto* layer = new BareMatchLayer();
    if (!layer->build(remoteTeam2, drawPitch)) {
        // Covers a build that stopped halfway: dropping the creation reference frees the layer
        // with whatever it already holds.
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

void BareMatchLayer::simulate(int frames) {
    const float dt = engine::Director::getInstance()->getAnimationInterval();
    // The qualified call is needed because this class overrides update() with an empty body; a
    // plain update(dt) would do nothing.
    for (int i = 0; i < frames; ++i) MatchLayer::update(dt);
}

bool BareMatchLayer::build(bool remoteTeam2, bool drawPitch) {
    if (!engine::Layer::init()) return false;
    winSize = engine::Director::getInstance()->getWinSize();
    // The HUD takes the top 15% and the field the rest: in a 1280x720 window the field ends, and
    // the HUD starts, at y = 612.
    hudRect = engine::Rect(0, winSize.height * 0.85f, winSize.width, winSize.height * 0.15f);
    world = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
    field = std::make_unique<Field>(engine::Rect(0, 0, winSize.width, hudRect.getMinY()), 0,
                                    Field::DEFAULT_MARKS);
    if (drawPitch) field->draw(this);
    entityManager = std::make_unique<EntityManager>();
    messageDispatcher = std::make_unique<MessageDispatcher>(entityManager.get());
    stateMachine = std::make_unique<StateMachine<BaseLayer>>(this);
    hud = MatchHudLayer::create();
    if (!hud) return false;
    hud->draw(hudRect, GAME_MODE_PASS_AND_PLAY);
    addChild(hud);

    team1 = new SoccerTeam(SoccerTeam::PLAYER_ONE, 1, 1, false, field.get());
    team1->autorelease();
    team2 = new SoccerTeam(SoccerTeam::PLAYER_TWO, 2, 2, remoteTeam2, field.get());
    team2->autorelease();
    for (SoccerTeam* team : {team1, team2}) {
        team->layer = this;
        team->dispatcher = messageDispatcher.get();
        team->addMe();
        team->initPhysics();
        addChild(team);
        entityManager->registerEntity(team);
    }
    // Linked after the loop, once both teams exist and have been set up.
    team1->opponentPlayer = team2->player;
    team2->opponentPlayer = team1->player;
    team1->resetFormation(true);
    team2->resetFormation(true);

    ball = BallSprite::spriteWithImage(Resources::BALL, field.get(), this);
    if (!ball) return false;
    addChild(ball);
    ball->initPhysics(this);
    ball->resetPosition();
    entityManager->ball = ball;
    return true;
}

MatchHarness::MatchHarness() {
    properties.gameMode = GAME_MODE_PASS_AND_PLAY;
    properties.time = 120;
    properties.firstPlayerName = "Ana";
    properties.secondPlayerName = "Bruno";
    properties.firstTeamId = 1;
    properties.firstUniformId = 2;
    properties.secondTeamId = 3;
    properties.secondUniformId = 4;
}

void MatchHarness::TearDown() {
    // The base class destroys the director first, while the application and host are still alive.
    // That leaves `layer` dangling, hence the null right after.
    HeadlessFixture::TearDown();
    layer = nullptr;
    application.reset();
    engine::Random::clearFixedSeed();
}

void MatchHarness::startMatch() {
    // Captured by value, so changing `properties` after this point does not affect the running
    // match.
    const MatchProperties record = properties;
    host.record = [record]() -> std::unique_ptr<GameProperties> {
        const bool connected =
            record.gameMode == GAME_MODE_QUICK_GAME || record.gameMode == GAME_MODE_BLUETOOTH;
        // The assignment below goes through the base type, so it fills only the MatchProperties
        // part; fields added by the connected record keep their defaults.
        std::unique_ptr<MatchProperties> copy =
            connected ? std::make_unique<ConnectedMatchProperties>() : std::make_unique<MatchProperties>();
        *copy = record;
        return copy;
    };
    application = std::make_unique<GameApplication>();
    application->loadGameProperties();
    // Fixed right before the scene is created: a draw made in between would use up the one meant
    // for the kick-off.
    engine::Random::setFixedSeed(matchsupport::seedForDraws({kickOffDraw}));
    engine::Scene* scene = PassAndPlayLayer::scene();
    ASSERT_NE(scene, nullptr);
    runScene(scene);
    layer = matchsupport::runningMatchLayer();
    ASSERT_NE(layer, nullptr);
}

void MatchHarness::startFirstPeriod() {
    // Gives up after 90 frames, which is 3 s of game time at 1/30 s a frame.
    for (int frame = 0; frame < 90 && !layerIsIn<FirstPeriodState>(); ++frame) step();
    ASSERT_TRUE(layerIsIn<FirstPeriodState>());
}

void MatchHarness::stopAllBodies() {
    auto stop = [](b2Body* body) {
        if (!body) return;
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        body->SetAngularVelocity(0.0f);
        body->SetAwake(false);
    };
    for (SoccerTeam* team : {team1(), team2()}) {
        for (FieldPiece* piece : team->pieces) stop(piece->body);
    }
    stop(ball()->body);
}

void MatchHarness::placeBall(const engine::Vec2& position, const b2Vec2& velocity) {
    ball()->setPositionInVexel(position);
    ball()->body->SetLinearVelocity(velocity);
    ball()->body->SetAngularVelocity(0.0f);
    // A zero velocity puts the ball to sleep; (3, 4) has squared length 25 and wakes it.
    ball()->body->SetAwake(velocity.LengthSquared() > 0.0f);
}

engine::Vec2 MatchHarness::ballPosition() const {
    return ball()->getPosition();
}

// Rest is tested before each step, so a layer already at rest returns 0. A result of maxFrames is
// ambiguous: the layer may have come to rest on the last frame or still be moving.
int MatchHarness::stepUntilRest(int maxFrames) {
    int frames = 0;
    while (frames < maxFrames && !layer->isGameSleeping()) {
        step();
        ++frames;
    }
    return frames;
}

void MatchHarness::probeBroadcasts() {
    ball()->getFSM()->ChangeState(std::make_unique<ProbeBallState>(field(), &host, &received));
}

std::vector<RecordingHost::Call> MatchHarness::hostMessages(int code) const {
    std::vector<RecordingHost::Call> found;
    for (const RecordingHost::Call& call : host.calls) {
        if (call.name == "sendMessage" && call.code == code) found.push_back(call);
    }
    return found;
}

int MatchHarness::effectsPlayed(const std::string& path) {
    int n = 0;
    for (const auto& record : engine::AudioEngine::getInstance()->getPlayLog()) {
        n += record.kind == engine::AudioEngine::Kind::EFFECT && record.path == path ? 1 : 0;
    }
    return n;
}

std::string MatchHarness::keptScreenshot(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(FLICK_TEST_OUTPUT_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// The match starts here, so a derived fixture must change `properties` or `kickOffDraw` in its
// constructor or before calling this.
void RunningMatch::SetUp() {
    MatchHarness::SetUp();
    startMatch();
}

// Compares each axis separately: with tolerance 0.5, points 0.5 apart on both axes match although
// they are about 0.71 apart.
bool near(const engine::Vec2& a, const engine::Vec2& b, float tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}
