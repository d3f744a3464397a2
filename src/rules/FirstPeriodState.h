#pragma once
// The first period: counts the period clock down on the HUD and, once it has run out while a team is
// playing and nothing moves, goes to half time.
#include <cstdint>

#include "framework/State.h"

class BallSprite;
class BaseLayer;
class SoccerTeam;

class FirstPeriodState : public State<BaseLayer> {
  public:
    explicit FirstPeriodState(Field* field) : State<BaseLayer>(field, "FirstPeriodState") {}

    /// Period length, first-period animation, frame loop and updateFSM scheduled, both turn timers
    /// restarted, unpaused, clock started, host message 10.
    void Enter(BaseLayer* layer) override;
    /// The period clock (game modes 0, 3 and 4 only).
    void Execute(BaseLayer* layer) override;
    /// pauseGame and the end-of-period animation.
    void Exit(BaseLayer* layer) override;
    /// FIRST_PERIOD_ENDED ends the period; GAME_PAUSED and GAME_RESUMED stop and restart the clock.
    bool OnMessage(BaseLayer* layer, const Telegram& telegram) override;

    /// HUD time 0, then change to a configured BreakTimeState.
    void treatFirstPeriodEnded(BaseLayer* layer);

    void ConfigureState(BallSprite* b, SoccerTeam* t1, SoccerTeam* t2) {
        ball = b;
        team1 = t1;
        team2 = t2;
    }

    BallSprite* ball = nullptr;
    SoccerTeam* team1 = nullptr;
    SoccerTeam* team2 = nullptr;
    int periodSeconds = 0;     ///< the match property `time`
    float elapsedSeconds = 0;  ///< seconds of play counted in this period
    int64_t lastTick = 0;      ///< engine::Clock::nowMicros() when elapsedSeconds was last advanced
    bool clockPaused = false;  ///< between GAME_PAUSED and GAME_RESUMED
};
