#pragma once
// A match layer for the pieces' tests: world, pitch, register, dispatcher, an empty match-flow machine,
// the HUD, two local teams in formation and the ball, put together directly so that the tests depend only
// on the pieces and the rule states they put the teams into. Nothing runs by itself: tests step the
// physics and the entity updates with simulate().
#include <memory>

#include "config/GameProperties.h"
#include "config/Resources.h"
#include "engine/node/Director.h"
#include "field/Field.h"
#include "hud/MatchHudLayer.h"
#include "pieces/BallSprite.h"
#include "pieces/SoccerTeam.h"
#include "scenes/MatchLayer.h"

class TestMatchLayer final : public MatchLayer {
  public:
    /// Autoreleased; `remoteTeam2` makes the second side a remote one (BluetoothButtonSprite pieces).
    static TestMatchLayer* create(bool remoteTeam2 = false, bool drawPitch = false) {
        auto* layer = new TestMatchLayer();
        if (!layer->build(remoteTeam2, drawPitch)) {
            layer->release();
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }

    /// One frame of the match loop's simulation: physics step (5, 5), then ball and teams follow.
    void simulate(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world->Step(1.0f / 30.0f, 5, 5);
            ball->update(1.0f / 30.0f);
            team1->update(1.0f / 30.0f);
            team2->update(1.0f / 30.0f);
        }
    }

    void update(float) override {}
    void onMenuButtonClick(int) override {}
    void initTeams() override {}
    void initBall() override {}
    void handleFault() override {}

  private:
    bool build(bool remoteTeam2, bool drawPitch) {
        if (!engine::Layer::init()) return false;
        winSize = engine::Director::getInstance()->getWinSize();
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
};
