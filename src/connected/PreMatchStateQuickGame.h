#pragma once
// The start of a quick game: tells the host once that this side is ready (code 1); the host starts the
// match by raising READY when both are (QuickGameLayer's listener).
#include "framework/State.h"

class BallSprite;
class BaseLayer;
class ConnectedMatchLayer;
class SoccerTeam;

class PreMatchStateQuickGame : public State<BaseLayer> {
  public:
    explicit PreMatchStateQuickGame(Field* field) : State<BaseLayer>(field, "PreMatchStateQuickGame") {}

    /// Schedules the layer's updateFSM every frame and sends code 1 once.
    void Enter(BaseLayer* layer) override;
    void Execute(BaseLayer*) override {}
    void Exit(BaseLayer*) override {}
    bool OnMessage(BaseLayer*, const Telegram&) override { return false; }

    void ConfigureState(BallSprite* b, SoccerTeam* t1, SoccerTeam* t2) {
        ball = b;
        team1 = t1;
        team2 = t2;
    }

    BallSprite* ball = nullptr;
    SoccerTeam* team1 = nullptr;
    SoccerTeam* team2 = nullptr;
    ConnectedMatchLayer* readyLayer = nullptr;  ///< the owner, set by Enter
};
