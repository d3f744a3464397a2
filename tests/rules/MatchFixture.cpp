/*
 * Builds a real match from settings handed over by the recording host and gives the rule tests
 * direct control over its frames, teams and bodies. SetUp installs the settings factory, lets the
 * application load the match and looks up the resulting layer in its scene. The helpers that place
 * bodies, change states or wait for rest go through that layer, so SetUp has to succeed before
 * them.
 */
#include "rules/MatchFixture.h"

#include <cmath>

#include "engine/audio/AudioEngine.h"
#include "engine/node/Scene.h"
#include "pieces/FieldPiece.h"
#include "rules/FirstPeriodState.h"

void MatchFixture::SetUp() {
    HeadlessFixture::SetUp();
    // Copied into locals so the factory keeps the values of this SetUp and doesn't capture the
    // fixture.
    const int mode = gameMode;
    const int seconds = periodSeconds;
    host.record = [mode, seconds]() -> std::unique_ptr<GameProperties> {
        std::unique_ptr<MatchProperties> properties;
        if (mode == GAME_MODE_QUICK_GAME || mode == GAME_MODE_BLUETOOTH) {
            properties = std::make_unique<ConnectedMatchProperties>();
        } else {
            properties = std::make_unique<MatchProperties>();
        }
        properties->gameMode = mode;
        properties->time = seconds;
        properties->firstPlayerName = "Ana";
        properties->secondPlayerName = "Bia";
        return properties;
    };
    application = std::make_unique<GameApplication>();
    application->loadGameProperties();

    engine::Scene* scene = PassAndPlayLayer::scene();
    ASSERT_NE(scene, nullptr);
    for (engine::Node* child : scene->getChildren()) {
        if (auto* found = dynamic_cast<PassAndPlayLayer*>(child)) layer = found;
    }
    ASSERT_NE(layer, nullptr);
    runScene(scene);
}

void MatchFixture::TearDown() {
    // The base class tears down while the application still exists; layer is a borrowed pointer,
    // so it is cleared before its owner goes.
    HeadlessFixture::TearDown();
    layer = nullptr;
    application.reset();
}

void MatchFixture::startFirstPeriod() {
    for (int frame = 0; frame < 90 && !layerIsIn<FirstPeriodState>(); ++frame) step();
    ASSERT_TRUE(layerIsIn<FirstPeriodState>());
}

void MatchFixture::stopAllBodies() {
    auto stop = [](b2Body* body) {
        if (!body) return;
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        body->SetAngularVelocity(0.0f);
        // Sleeping comes last and makes the body count as resting at once, without waiting for
        // Box2D to put it to sleep.
        body->SetAwake(false);
    };
    for (SoccerTeam* team : {team1(), team2()}) {
        for (FieldPiece* piece : team->pieces) stop(piece->body);
    }
    stop(ball()->body);
}

void MatchFixture::placeBall(const engine::Vec2& position, const b2Vec2& velocity) {
    ball()->setPositionInVexel(position);
    ball()->body->SetLinearVelocity(velocity);
    ball()->body->SetAngularVelocity(0.0f);
    // A velocity of (0, -6) has squared length 36 and wakes the ball; the default zero velocity
    // leaves it asleep, that is, at rest.
    ball()->body->SetAwake(velocity.LengthSquared() > 0.0f);
}

engine::Vec2 MatchFixture::ballPosition() const {
    return ball()->getPosition();
}

int MatchFixture::stepUntilRest(int maxFrames) {
    int frames = 0;
    // Rest is tested before stepping, so a layer already resting gives 0.
    while (frames < maxFrames && !layer->isGameSleeping()) {
        step();
        ++frames;
    }
    return frames;
}

void MatchFixture::probeBroadcasts() {
    ball()->getFSM()->ChangeState(std::make_unique<ProbeBallState>(field(), &host, &received));
}

std::vector<RecordingHost::Call> MatchFixture::hostMessages(int code) const {
    std::vector<RecordingHost::Call> found;
    for (const RecordingHost::Call& call : host.calls) {
        if (call.name == "sendMessage" && call.code == code) found.push_back(call);
    }
    return found;
}

int MatchFixture::effectsPlayed(const std::string& path) const {
    int n = 0;
    for (const auto& record : engine::AudioEngine::getInstance()->getPlayLog()) {
        n += record.kind == engine::AudioEngine::Kind::EFFECT && record.path == path ? 1 : 0;
    }
    return n;
}

bool near(const engine::Vec2& a, const engine::Vec2& b, float tolerance) {
    // Compares per axis: offsets of 0.5 in both x and y pass a tolerance of 0.5.
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}
