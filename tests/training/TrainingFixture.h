#pragma once
// A training drill running headless: the recording host gives a training record, the generator has a
// fixed seed, and the drill is the running scene's layer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameApplication.h"
#include "config/GameProperties.h"
#include "engine/base/Random.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "pieces/BallSprite.h"
#include "pieces/FieldPiece.h"
#include "support/HeadlessFixture.h"
#include "support/RecordingHost.h"
#include "training/TrainingGameLayerScene.h"
#include "training/TrainingHudLayer.h"

class TrainingFixture : public HeadlessFixture {
  protected:
    TrainingProperties properties;
    RecordingHost host;
    std::unique_ptr<GameApplication> application;

    void SetUp() override {
        HeadlessFixture::SetUp();
        engine::Random::setFixedSeed(4321);
        properties.gameMode = GAME_MODE_TRAINING;
        properties.theme = 1;
        properties.firstTeamId = 1;
        properties.firstUniformId = 1;
        properties.firstPlayerName = "Ana";
        host.calls.clear();
    }

    /// A fresh drill for the next row of a table.
    void restart() {
        TearDown();
        SetUp();
    }

    void TearDown() override {
        HeadlessFixture::TearDown();
        application.reset();
        engine::Random::clearFixedSeed();
    }

    /// Starts the drill class L for `trainingId` and runs its first frame.
    template <typename L>
    L* start(int trainingId, bool isHome = true) {
        properties.trainingId = trainingId;
        properties.isHome = isHome;
        host.record = [this]() -> std::unique_ptr<GameProperties> {
            return std::make_unique<TrainingProperties>(properties);
        };
        application = std::make_unique<GameApplication>();
        application->loadGameProperties();
        engine::Scene* scene = L::scene();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        runScene(scene);
        return running<L>();
    }

    /// The running scene's layer as L, or null.
    template <typename L>
    static L* running() {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) return nullptr;
        for (engine::Node* child : scene->getChildren())
            if (auto* layer = dynamic_cast<L*>(child)) return layer;
        return nullptr;
    }

    /// Steps until every given entity rests (at most `limit` frames); false when they never do.
    bool settle(std::initializer_list<const BaseEntity*> entities, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            bool rest = true;
            for (const BaseEntity* e : entities) rest = rest && (!e || e->bodySpeed() == 0.0f);
            if (rest) return true;
            step();
        }
        return false;
    }

    /// The slots as the HUD shows them.
    static std::vector<std::string> slots(const TrainingGameLayerScene* layer) {
        std::vector<std::string> out;
        for (int i = 0; i < 5; ++i) out.push_back(layer->hud->slotText(i));
        return out;
    }

    /// The recorded calls named `name`.
    std::vector<RecordingHost::Call> callsNamed(const std::string& name) const {
        std::vector<RecordingHost::Call> out;
        for (const auto& c : host.calls)
            if (c.name == name) out.push_back(c);
        return out;
    }
};
