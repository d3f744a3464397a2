#pragma once
// The second period: sides swapped, the team that did not kick off the first period starts; when the
// clock has run out while a team is playing and nothing moves, the match ends (the machine stays here).
#include <cstdint>

#include "framework/State.h"

class BallSprite;
class BaseLayer;
class SoccerTeam;

class SecondPeriodState : public State<BaseLayer> {
  public:
    explicit SecondPeriodState(Field* field) : State<BaseLayer>(field, "SecondPeriodState") {}

    /// Clock restarted; with ball and teams configured: second-period formations, HUD period 2 and
    /// swapped halves, touches on, the right team playing and the ball stopped.
    void Enter(BaseLayer* layer) override;
    /// The period clock (game modes 0, 3 and 4 only).
    void Execute(BaseLayer* layer) override;
    void Exit(BaseLayer* layer) override;
    /// SECOND_PERIOD_ENDED ends the match; GAME_PAUSED and GAME_RESUMED stop and restart the clock.
    bool OnMessage(BaseLayer* layer, const Telegram& telegram) override;

    /// HUD time 0, paused, matchEnded, end animation, frame loop and updateFSM unscheduled, the host's
    /// back handling (its end dialog), then this state's Exit.
    void treatSecondPeriodEnded(BaseLayer* layer);

    void ConfigureState(BallSprite* b, SoccerTeam* t1, SoccerTeam* t2) {
        ball = b;
        team1 = t1;
        team2 = t2;
    }

    SoccerTeam* team1 = nullptr;
    SoccerTeam* team2 = nullptr;
    BallSprite* ball = nullptr;
    int periodSeconds = 0;     ///< the match property `time`
    float elapsedSeconds = 0;  ///< seconds of play counted in this period
    int64_t lastTick = 0;      ///< engine::Clock::nowMicros() when elapsedSeconds was last advanced
    bool clockPaused = false;  ///< between GAME_PAUSED and GAME_RESUMED
};
