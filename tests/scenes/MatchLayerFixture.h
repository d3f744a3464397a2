#pragma once
// A pass-and-play match running headless: the recording host gives the settings record, the kick-off
// draw is fixed, and the match layer is the running scene's layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/GameApplication.h"
#include "config/GameProperties.h"
#include "engine/node/Director.h"
#include "engine/base/Random.h"
#include "engine/node/Scene.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "pieces/SoccerTeam.h"
#include "scenes/BaseLayer.h"
#include "scenes/PassAndPlayLayer.h"
#include "support/HeadlessFixture.h"
#include "support/RecordingHost.h"

class MatchLayerFixture : public HeadlessFixture {
  protected:
    /// The kick-off draw the next match gets (50: team 1 kicks off).
    int kickOffDraw = 50;
    /// The host's settings record for the next match.
    MatchProperties properties;

    void SetUp() override {
        HeadlessFixture::SetUp();
        engine::Random::setFixedSeed(1234);
        properties.gameMode = GAME_MODE_PASS_AND_PLAY;
        properties.time = 120;
        properties.firstPlayerName = "Ana";
        properties.secondPlayerName = "Bruno";
        properties.firstTeamId = 1;
        properties.firstUniformId = 2;
        properties.secondTeamId = 3;
        properties.secondUniformId = 4;
        configure();
    }

    void TearDown() override {
        PassAndPlayLayer::kickOffDraw = [] { return randomize(); };
        HeadlessFixture::TearDown();
        application.reset();
        engine::Random::clearFixedSeed();
    }

    /// Tests change `properties` or `kickOffDraw` in their own SetUp, before the match starts.
    virtual void configure() {}

    /// Builds the match and runs it for one frame.
    void startMatch() {
        host.record = [this]() -> std::unique_ptr<GameProperties> {
            return std::make_unique<MatchProperties>(properties);
        };
        application = std::make_unique<GameApplication>();
        application->loadGameProperties();
        const int draw = kickOffDraw;
        PassAndPlayLayer::kickOffDraw = [draw] { return draw; };
        engine::Scene* scene = PassAndPlayLayer::scene();
        ASSERT_NE(scene, nullptr);
        runScene(scene);
        layer = runningLayer();
        ASSERT_NE(layer, nullptr);
    }

    /// The pass-and-play layer of the running scene, or null.
    static PassAndPlayLayer* runningLayer() {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) return nullptr;
        for (engine::Node* child : scene->getChildren())
            if (auto* match = dynamic_cast<PassAndPlayLayer*>(child)) return match;
        return nullptr;
    }

    /// Where tests leave screenshots a person looks at: screenshots/ under the test's working directory
    /// (the build tree).
    static std::string keptScreenshot(const std::string& name) {
        std::filesystem::create_directories("screenshots");
        return (std::filesystem::current_path() / "screenshots" / name).string();
    }

    RecordingHost host;
    std::unique_ptr<GameApplication> application;
    PassAndPlayLayer* layer = nullptr;
};
